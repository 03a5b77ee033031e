// Layout translation and the case transforms of a 32,000-character selection, each against a
// plain copy-and-map loop over the same text (one table lookup per character). Then the
// transforms of a whole note's selection that keep every format and picture, against
// replacing the selection with the transformed text in a single format.
#include "editor/transforms.h"
#include "editor/editing.h"

#include "benchediting.h"

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Every result lands here, so no loop can be optimised away.
QString g_sink;

QString sampleText(qsizetype length) {
    const QString words = QStringLiteral("Ghbdtn, vbh! Привет, мир. Hello WORLD 12345 $^ ёЁ\r\n");
    QString s;
    while (s.size() < length)
        s += words;
    s.truncate(length);
    return s;
}

// Many calls of `run`, in microseconds per call. A round is kept short (about a millisecond
// for the reference), so that most rounds of either side run without the shared machine
// taking the processor away in their middle; many rounds make the medians.
double timeCalls(const std::function<QString()> &run) {
    QElapsedTimer t;
    t.start();
    constexpr int calls = 50;
    for (int i = 0; i < calls; ++i)
        g_sink = run();
    return t.nsecsElapsed() / 1000.0 / calls;
}

// The medians of several rounds of Quillo and of the reference, each round timed by its
// function. The two alternate round by round, taking turns at going first, so that a busy
// spell of the shared machine falls on both alike.
std::pair<double, double> alternatingMedians(int rounds, const std::function<double()> &quillo,
                                             const std::function<double()> &reference) {
    std::vector<double> q;
    std::vector<double> r;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2) {
            r.push_back(reference());
            q.push_back(quillo());
        } else {
            q.push_back(quillo());
            r.push_back(reference());
        }
    }
    return {MedianOf(q), MedianOf(r)};
}

// A note of 2,000 paragraphs (about 210,000 characters) in mixed formats and alignments, with
// a picture every 50 paragraphs.
QTextDocument *richNote() {
    auto *doc = new QTextDocument;
    QTextCursor c(doc);
    QTextCharFormat formats[4];
    formats[1].setFontWeight(700);
    formats[2].setFontItalic(true);
    formats[3].setForeground(QColor(200, 0, 0));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString words = QStringLiteral("Ghbdtn, vbh! Привет, мир. Hello WORLD 12345 $^ ёЁ");
    for (int p = 0; p < 2000; ++p) {
        if (p > 0) {
            QTextBlockFormat block;
            block.setAlignment(p % 3 == 0 ? Qt::AlignHCenter : Qt::AlignLeft);
            c.insertBlock(block);
        }
        for (int run = 0; run < 8; ++run)
            c.insertText(words.mid(run * 6, 6) + u' ', formats[(p + run) % 4]);
        c.insertText(words, formats[p % 4]);
        if (p % 50 == 0)
            InsertPicture(c, picture);
    }
    doc->clearUndoRedoStacks();
    return doc;
}

// The edit alone, in microseconds, on a fresh copy of the note with everything selected.
double timeNoteEdit(const QTextDocument &note, const std::function<void(QTextCursor &)> &edit) {
    std::unique_ptr<QTextDocument> doc(note.clone());
    QTextCursor c(doc.get());
    c.select(QTextCursor::Document);
    QElapsedTimer t;
    t.start();
    edit(c);
    const double elapsed = t.nsecsElapsed() / 1000.0;
    g_sink = doc->toRawText().left(16);
    return elapsed;
}

// The selection replaced by the transformed text in the format of its first character, as
// the transforms did before they kept formats and pictures.
void replaceFlat(QTextCursor &cursor, QString (*transform)(const QString &)) {
    QTextCursor first(cursor.document());
    first.setPosition(cursor.selectionStart() + 1);
    QTextCharFormat format = first.charFormat();
    format.clearProperty(QTextFormat::ObjectType);
    QString text = transform(cursor.selectedText());
    text.remove(QChar::ObjectReplacementCharacter);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertText(text, format);
    cursor.endEditBlock();
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QString text = sampleText(kTranslateLimit);
    static std::array<char16_t, 65536> table;
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = char16_t(i ^ 1);
    const auto reference = [&] {
        QString r(text.size(), Qt::Uninitialized);
        QChar *out = r.data();
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = QChar(table[text.at(i).unicode()]);
        return r;
    };
    struct Figure {
        const char *name;
        QString (*fn)(const QString &);
    };
    const Figure figures[] = {{"transforms-translate", TranslateLayout},
                              {"transforms-reverse", ReverseText},
                              {"transforms-upper", UpperText},
                              {"transforms-lower", LowerText},
                              {"transforms-capitalise", CapitalizeWords}};
    for (const Figure &f : figures) {
        const auto [ours, ref] = alternatingMedians(
            41, [&] { return timeCalls([&] { return f.fn(text); }); },
            [&] { return timeCalls(reference); });
        std::printf("%s ratio=%.2f goal<=2 quillo=%.1fus reference=%.1fus chars=%lld\n", f.name,
                    ours / ref, ours, ref, static_cast<long long>(text.size()));
    }

    const std::unique_ptr<QTextDocument> note(richNote());
    const long long noteChars = note->characterCount();
    const auto flatUpper = [](QTextCursor &c) { replaceFlat(c, UpperText); };
    const auto keptUpper = [](QTextCursor &c) { TransformSelectionLetters(c, UpperText); };
    const auto flatReverse = [](QTextCursor &c) { replaceFlat(c, ReverseText); };
    const auto keptReverse = [](QTextCursor &c) { ReverseSelection(c); };
    struct NoteFigure {
        const char *name;
        std::function<void(QTextCursor &)> flat, kept;
    };
    const NoteFigure noteFigures[] = {{"transforms-note-upper", flatUpper, keptUpper},
                                      {"transforms-note-reverse", flatReverse, keptReverse}};
    for (const NoteFigure &f : noteFigures) {
        const auto [ours, ref] = alternatingMedians(
            5, [&] { return timeNoteEdit(*note, f.kept); },
            [&] { return timeNoteEdit(*note, f.flat); });
        std::printf("%s ratio=%.2f goal<=4 quillo=%.0fus reference=%.0fus chars=%lld\n", f.name,
                    ours / ref, ours, ref, noteChars);
    }
    return 0;
}
