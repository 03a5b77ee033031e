// Closing the main window with 3,000 expanded folders and a 1 MB rich-text note open (read,
// not edited, so the close does not write it), against writing the same bytes that the close
// writes (ExpandedList and pref.ini) with QSaveFile in the same process: the cost of
// collecting the window's state and writing it safely. Medians of several runs of each side,
// taken in turns, so one slow run does not move the ratio.

#include "app/form1.h"
#include "benchstore.h"
#include "rtfgen.h"
#include "settings/inifile.h"

#include <QApplication>
#include <QSaveFile>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kFolders = 3000;
constexpr int kRuns = 7;

double medianMs(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

template <typename Work> double timeMs(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    BenchStore store;
    BenchStore::fill(QString(), kFolders, 0);

    int paragraphs = 1000;
    QByteArray note = GenerateBenchDocument(paragraphs).rtf;
    while (note.size() < 1024 * 1024)
        note = GenerateBenchDocument(paragraphs *= 2).rtf;
    const QString notePath = UserFilesFolder() + QStringLiteral("note.rtf");
    BenchStore::writeFile(notePath, note);

    // Every folder expanded at the last close; the note open then.
    QList<IniEntry> list;
    for (int i = 0; i < kFolders; ++i)
        list.append({QStringLiteral("Expanded"), QString::number(i + 1),
                     QStringLiteral("UserFiles/Папка %1/").arg(i)});
    list.append({QStringLiteral("Expanded"), QStringLiteral("Count"), QString::number(kFolders)});
    ReplaceIniFile(ExpandedListPath(), list);
    WriteIniValue(PrefIniPath(), QStringLiteral("Form"), QStringLiteral("NowDocPath"), notePath);

    const QString scratch = ProgramFolder() + QStringLiteral("reference/");
    QDir().mkpath(scratch);
    std::vector<double> quillo;
    std::vector<double> reference;
    for (int run = 0; run < kRuns; ++run) {
        {
            Form1 form;
            if (!form.Form_Load() || form.currentDocumentPath() != notePath)
                return 1;
            quillo.push_back(timeMs([&] { form.close(); }));
        }
        const QByteArray expanded = readAll(ExpandedListPath());
        const QByteArray pref = readAll(PrefIniPath());
        if (!expanded.contains(QByteArrayLiteral("Count=3000")))
            return 1;
        reference.push_back(timeMs([&] {
            for (const auto &[name, bytes] : {std::pair{QStringLiteral("ExpandedList"), expanded},
                                              std::pair{QStringLiteral("pref.ini"), pref}}) {
                QSaveFile out(scratch + name);
                if (out.open(QIODevice::WriteOnly)) {
                    out.write(bytes);
                    out.commit();
                }
            }
        }));
    }
    const double q = medianMs(quillo);
    const double r = medianMs(reference);
    std::printf("shutdown ratio=%.2f goal<=3 quillo=%.2fms reference=%.2fms folders=%d "
                "note=%lldbytes list=%lldbytes\n",
                q / r, q, r, kFolders, static_cast<long long>(note.size()),
                static_cast<long long>(readAll(ExpandedListPath()).size()));
    return 0;
}
