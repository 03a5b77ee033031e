// A font template applied to a selection spanning all of a 5 MB note (20,000 paragraphs in
// mixed formats) and undone, against QTextCursor::mergeCharFormat of the same format over the
// same selection, undone, in the same run. Then removing all decoration from the same note
// and undoing it, against the same merge of that format.
#include "editor/fontcls.h"
#include "templates/fonttemplates.h"

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// About 250 characters a paragraph in eight runs of four formats.
void fillNote(QTextDocument &doc) {
    QTextCursor c(&doc);
    QTextCharFormat formats[4];
    formats[1].setFontWeight(700);
    formats[1].setFontFamilies({"Arial"});
    formats[2].setFontItalic(true);
    formats[2].setFontPointSize(14);
    formats[3].setForeground(QColor(200, 0, 0));
    formats[3].setFontStrikeOut(true);
    const QString words = QStringLiteral("Привет, мир. Hello WORLD 12345 текст заметки ");
    c.beginEditBlock();
    for (int p = 0; p < 20000; ++p) {
        if (p > 0)
            c.insertBlock();
        for (int run = 0; run < 8; ++run)
            c.insertText(words.left(31), formats[(p + run) % 4]);
    }
    c.endEditBlock();
    doc.clearUndoRedoStacks();
}

// Milliseconds of one edit of the whole note and its undo.
double timeEdit(QTextDocument &doc, const std::function<void(QTextCursor &)> &edit) {
    QElapsedTimer t;
    t.start();
    QTextCursor c(&doc);
    c.select(QTextCursor::Document);
    edit(c);
    doc.undo();
    return t.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void compare(const char *name, QTextDocument &doc, const std::function<void(QTextCursor &)> &ours,
             const QTextCharFormat &reference) {
    std::vector<double> quillo, plain;
    const auto merge = [&](QTextCursor &c) { c.mergeCharFormat(reference); };
    // The two take turns at going first.
    for (int round = 0; round < 7; ++round) {
        if (round % 2) {
            plain.push_back(timeEdit(doc, merge));
            quillo.push_back(timeEdit(doc, ours));
        } else {
            quillo.push_back(timeEdit(doc, ours));
            plain.push_back(timeEdit(doc, merge));
        }
    }
    const double q = median(quillo);
    const double r = median(plain);
    std::printf("%s ratio=%.2f goal<=1.3 quillo=%.1fms reference=%.1fms chars=%d\n", name, q / r, q,
                r, doc.characterCount());
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QTextDocument doc;
    fillNote(doc);
    const QPalette palette;

    const FontTemplate font = BuiltInFontTemplates()[2];
    CharFormatTarget target(palette);
    ApplyFontTemplate(target, font);
    compare(
        "template-apply", doc, [&](QTextCursor &c) { ApplyFontTemplate(c, font, palette); },
        target.format());

    CharFormatTarget plain(palette);
    plain.setFontName(QStringLiteral("Ms Sans Serif"));
    plain.setUnderline(false);
    plain.setBold(false);
    plain.setItalic(false);
    plain.setColour(0);
    plain.setFontSize(8);
    compare(
        "template-remove-formatting", doc, [](QTextCursor &c) { RemoveAllFormatting(c); },
        plain.format());
    return 0;
}
