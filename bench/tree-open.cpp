// Opening a 5 MB RTF note from the tree and saving it, against the RTF library's own read
// and write of that file: the cost of the tree and the window around it. Medians of rounds
// that alternate the two sides.

#include "app/form1.h"
#include "benchediting.h"
#include "benchstore.h"
#include "rtf/rtfreader.h"
#include "rtf/rtfwriter.h"
#include "store/recoverywriter.h"
#include "store/ui/treenodes.h"

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>

#include <cstdio>

namespace {

// About 5 MB of RTF: paragraphs of mixed Cyrillic and Latin text in several formats.
QByteArray makeNote() {
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat formats[4];
    formats[1].setFontWeight(QFont::Bold);
    formats[2].setFontItalic(true);
    formats[3].setForeground(QColor(200, 30, 30));
    formats[3].setFontPointSize(14);
    QByteArray rtf;
    for (int block = 0; rtf.size() < 5 * 1024 * 1024; block += 2000) {
        for (int i = 0; i < 2000; ++i) {
            cursor.insertText(QStringLiteral("Строка %1 заметки, mixed text. ").arg(block + i),
                              formats[i % 4]);
            cursor.insertText(QStringLiteral("Ещё немного текста в абзаце.\n"), formats[0]);
        }
        rtf = WriteRtf(&doc);
    }
    return rtf;
}

void clickNode(Form1 &form, const QString &key) {
    form.TreeView1()->setCurrentItem(FindNodeByKey(form.TreeView1(), key));
    form.OpenSelectedItem();
    // A large note is read in the background: it is open once the editor has it.
    while (form.isLoadingDocument())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    BenchStore store;
    const QByteArray note = makeNote();
    const QString big = UserFilesFolder() + QStringLiteral("big.rtf");
    const QString small = UserFilesFolder() + QStringLiteral("small.txt");
    BenchStore::writeFile(big, note);
    BenchStore::writeFile(small, "small");
    const QString copy = UserFilesFolder() + QStringLiteral("copy.rtf");

    Form1 form;
    if (!form.Form_Load())
        return 1;
    // Rounds of both sides in turn, medians compared, so a busy spell of the machine does not
    // fall on one side only. Before each round the copy thread has finished with the note
    // opened last (it reads the note again for its mirror), so its work never runs into the
    // reference's timing; the note's own reading still runs beside Quillo's open, as it does
    // for the user.
    const int rounds = 7;
    std::vector<double> quilloTimes;
    std::vector<double> referenceTimes;
    for (int round = 0; round < rounds; ++round) {
        clickNode(form, small);
        form.recoveryWriter()->waitForIdle();
        quilloTimes.push_back(bestMs(1, [&] {
            clickNode(form, big);
            form.SaveCurrentDocument();
        }));
        form.recoveryWriter()->waitForIdle();
        referenceTimes.push_back(bestMs(1, [&] {
            QFile in(big);
            in.open(QIODevice::ReadOnly);
            QTextDocument doc;
            ReadRtf(in.readAll(), &doc);
            QFile out(copy);
            out.open(QIODevice::WriteOnly);
            out.write(WriteRtf(&doc));
        }));
    }
    const double quillo = MedianOf(quilloTimes);
    const double reference = MedianOf(referenceTimes);
    std::printf("tree-open ratio=%.2f goal<=1.0 quillo=%.1fms reference=%.1fms size=%lldbytes\n",
                quillo / reference, quillo, reference, static_cast<long long>(note.size()));
    form.tool_SaveOrNot()->setChecked(false);
    form.close();
    return 0;
}
