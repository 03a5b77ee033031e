// The longest the interface thread is kept from answering while the search window searches the
// generated store of 100,000 notes (searchstore.h) for a typed word, against one keystroke's
// handling in a 5 MB note (the reference of typing-links). Every event the interface thread
// handles is timed from the first key typed into the query until the search ended.
#include "benchediting.h"
#include "searchstore.h"

#include "search/ui/searchwindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override {
        if (!m_timing || m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer t;
        t.start();
        const bool result = QApplication::notify(receiver, event);
        const double ms = t.nsecsElapsed() / 1e6;
        --m_depth;
        if (ms > m_longest)
            m_longest = ms;
        return result;
    }

    void startTiming() {
        m_longest = 0;
        m_timing = true;
    }
    double stopTiming() {
        m_timing = false;
        return m_longest;
    }

private:
    bool m_timing = false;
    int m_depth = 0;
    double m_longest = 0;
};

// Microseconds per keystroke typed into a 5 MB note and taken out again, as typing-links
// measures its reference.
double keystrokeUs() {
    QString s;
    int line = 0;
    while (s.size() < 5 * 1024 * 1024) {
        s += QStringLiteral("Строка %1 обычного текста заметки, без адресов, для набора.\n")
                 .arg(line);
        ++line;
    }
    QTextEdit edit;
    edit.setPlainText(s);
    ShowForTyping(edit);
    const QString typed =
        QStringLiteral(" Встреча в пятницу в десять, подробности на www.a.ru/x, приходите.");
    std::vector<double> rounds;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer t;
        t.start();
        for (QChar c : typed)
            PressKey(&edit, c.unicode(), QString(c));
        for (qsizetype i = 0; i < typed.size(); ++i)
            PressKey(&edit, Qt::Key_Backspace, QString());
        QApplication::processEvents();
        rounds.push_back(t.nsecsElapsed() / 1000.0 / (2 * typed.size()));
    }
    return MedianOf(rounds);
}

} // namespace

int main(int argc, char *argv[]) {
    TimedApplication app(argc, argv);
    constexpr double kGoal = 2.0;
    QTemporaryDir dir;
    qputenv("QUILLO_HOME", dir.path().toUtf8());
    searchbench::generate();

    SearchWindow window;
    window.show();
    QApplication::processEvents();
    std::vector<double> stalls;
    std::vector<double> keystrokes;
    for (int round = 0; round < 5; ++round) {
        keystrokes.push_back(keystrokeUs());
        window.queryField()->clear();
        QApplication::processEvents();
        app.startTiming();
        for (const QChar c : searchbench::kNeedle) {
            PressKey(window.queryField(), 0, QString(c));
            QApplication::processEvents();
        }
        while (window.isSearching())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QApplication::processEvents();
        const double longest = app.stopTiming();
        if (round > 0)
            stalls.push_back(longest * 1000.0); // microseconds; the first round warms the cache
    }
    const double stall = MedianOf(stalls);
    const double key = MedianOf(keystrokes);
    std::printf("search-stall ratio=%.2f goal<=%.1f quillo=%.0fus reference=%.0fus "
                "(longest event during a search / one keystroke in a 5 MB note; %d lines found)\n",
                stall / key, kGoal, stall, key, window.results()->topLevelItemCount());
    std::fflush(stdout); // shown before the store is removed, which takes a while
    return 0;
}
