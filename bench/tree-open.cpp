// Opening a 5 MB RTF note from the tree and saving it, against the RTF library's own read
// and write of that file: the cost of the tree and the window around it.

#include "app/form1.h"
#include "benchstore.h"
#include "rtf/rtfreader.h"
#include "rtf/rtfwriter.h"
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
    const int runs = 5;
    const double quillo = bestMs(
        runs,
        [&] {
            clickNode(form, big);
            form.SaveCurrentDocument();
        },
        [&] { clickNode(form, small); });

    const double reference = bestMs(runs, [&] {
        QFile in(big);
        in.open(QIODevice::ReadOnly);
        QTextDocument doc;
        ReadRtf(in.readAll(), &doc);
        QFile out(copy);
        out.open(QIODevice::WriteOnly);
        out.write(WriteRtf(&doc));
    });
    std::printf("tree-open ratio=%.2f goal<=1.2 quillo=%.1fms reference=%.1fms size=%lldbytes\n",
                quillo / reference, quillo, reference, static_cast<long long>(note.size()));
    form.tool_SaveOrNot()->setChecked(false);
    form.close();
    return 0;
}
