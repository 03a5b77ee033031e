#include "editor/editing.h"

#include "editor/transforms.h"

#include <QColor>
#include <QFont>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QVariant>

#include <algorithm>

namespace {

bool hasSwitch(const QTextCharFormat &f, CharSwitch which) {
    switch (which) {
    case CharSwitch::Bold:
        return f.fontWeight() >= QFont::Bold;
    case CharSwitch::Italic:
        return f.fontItalic();
    case CharSwitch::Underline:
        return f.fontUnderline();
    }
    return false;
}

// A stretch of one paragraph's text inside the selection, all in one format: letters, or
// pictures (objects), which no transform touches.
struct Run {
    int position = 0;
    int length = 0;
    int formatIndex = -1;
    QTextCharFormat format;
    bool object = false;
    bool paragraphStart = false; // the first run of its paragraph (or table cell)
};

// The selection as the transforms see it.
struct Selection {
    int start = 0;
    int end = 0;
    // The selected characters, with U+2029 where a paragraph or a table cell ends, so that
    // they match the selection position by position.
    QString text;
    // Paragraph by paragraph in document order; neighbouring fragments in one format make
    // one run.
    QList<Run> runs;
};

Selection readSelection(const QTextCursor &cursor) {
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QString text(end - start, QChar::ParagraphSeparator);
    QChar *out = text.data();
    QList<Run> runs;
    const QTextDocument *doc = cursor.document();
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        bool firstInBlock = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int from = qMax(frag.position(), start);
            const int to = qMin(frag.position() + frag.length(), end);
            if (from >= to)
                continue;
            const QString fragText = frag.text();
            std::copy_n(fragText.constData() + (from - frag.position()), to - from,
                        out + (from - start));
            const QTextCharFormat format = frag.charFormat();
            const bool object = format.objectType() != QTextFormat::NoObject ||
                                fragText.contains(QChar::ObjectReplacementCharacter);
            Run *last = runs.isEmpty() ? nullptr : &runs.last();
            if (!firstInBlock && !object && last && !last->object &&
                last->formatIndex == frag.charFormatIndex() &&
                last->position + last->length == from) {
                last->length += to - from;
                continue;
            }
            runs.append({from, to - from, frag.charFormatIndex(), format, object, firstInBlock});
            firstInBlock = false;
        }
    }
    return {start, end, text, runs};
}

// Puts text in place of the neighbouring runs [first, last) of one paragraph: one removal,
// then text cut into pieces of the runs' lengths, each piece in its run's format. With
// reversed the runs are taken last to first, so that reversed text gets each run's format
// back over that run's own characters.
void rewriteRuns(QTextCursor &cursor, const QList<Run> &runs, qsizetype first, qsizetype last,
                 QStringView text, bool reversed) {
    cursor.setPosition(runs[first].position);
    cursor.setPosition(runs[last - 1].position + runs[last - 1].length, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    qsizetype offset = 0;
    for (qsizetype i = 0; i < last - first; ++i) {
        const Run &run = runs[reversed ? last - 1 - i : first + i];
        cursor.insertText(text.mid(offset, run.length).toString(), run.format);
        offset += run.length;
    }
}

} // namespace

void TransformSelectionLetters(QTextCursor &cursor, QString (*transform)(const QString &)) {
    if (!cursor.hasSelection())
        return;
    const auto [start, end, text, runs] = readSelection(cursor);
    const QString result = transform(text);
    if (result.size() != text.size())
        return;
    const auto changed = [&](const Run &run) {
        const int offset = run.position - start;
        return !run.object && QStringView(result).mid(offset, run.length) !=
                                  QStringView(text).mid(offset, run.length);
    };
    // Neighbouring runs of one paragraph whose letters change get them together, each run in
    // its own format; paragraph breaks, table cell borders and pictures lie between such
    // stretches and are never touched.
    cursor.beginEditBlock();
    for (qsizetype first = 0; first < runs.size();) {
        if (!changed(runs[first])) {
            ++first;
            continue;
        }
        qsizetype last = first + 1;
        while (last < runs.size() && !runs[last].paragraphStart && changed(runs[last]))
            ++last;
        const int from = runs[first].position;
        const int to = runs[last - 1].position + runs[last - 1].length;
        rewriteRuns(cursor, runs, first, last, QStringView(result).mid(from - start, to - from),
                    false);
        first = last;
    }
    cursor.setPosition(end);
    cursor.endEditBlock();
}

void ReverseSelection(QTextCursor &cursor) {
    if (!cursor.hasSelection())
        return;
    const auto [start, end, text, runs] = readSelection(cursor);
    cursor.beginEditBlock();
    // A stretch is the text runs between pictures and paragraph ends; its characters come
    // back in reverse order, each run's format over its reversed characters, the runs in
    // reverse order too. The stretch keeps its length, so later runs keep their positions.
    for (qsizetype first = 0; first < runs.size();) {
        if (runs[first].object) {
            ++first;
            continue;
        }
        qsizetype last = first + 1;
        while (last < runs.size() && !runs[last].object && !runs[last].paragraphStart)
            ++last;
        const int from = runs[first].position;
        const int to = runs[last - 1].position + runs[last - 1].length;
        if (to - from > 1)
            rewriteRuns(cursor, runs, first, last, ReverseText(text.mid(from - start, to - from)),
                        true);
        first = last;
    }
    cursor.setPosition(end);
    cursor.endEditBlock();
}

void BreakLinePlain(QTextCursor &cursor, bool withinParagraph) {
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    QTextCharFormat plain = cursor.charFormat();
    // After a picture the caret's format is the picture's; the new line holds text.
    if (plain.isImageFormat())
        plain = QTextCharFormat();
    plain.clearProperty(QTextFormat::ObjectType);
    plain.merge(PlainLineFormat());
    if (withinParagraph)
        cursor.insertText(QString(QChar::LineSeparator), plain);
    else
        cursor.insertBlock(cursor.blockFormat(), plain);
    cursor.endEditBlock();
    // Where the line was broken in its middle, the text moved after the caret would lend its
    // format to what is typed or pasted next; the caret's own format is the plain one.
    cursor.setCharFormat(plain);
}

bool SelectionHasThroughout(const QTextCursor &cursor, CharSwitch which) {
    if (!cursor.hasSelection())
        return hasSwitch(cursor.charFormat(), which);
    return VisitSelectedFormats(
        cursor, [which](const QTextCharFormat &format) { return hasSwitch(format, which); });
}

bool VisitSelectedFormats(const QTextCursor &cursor,
                          const std::function<bool(const QTextCharFormat &)> &visit) {
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QTextDocument *doc = cursor.document();
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.position() + frag.length() <= start || frag.position() >= end)
                continue;
            if (!visit(frag.charFormat()))
                return false;
        }
    }
    return true;
}

QTextCharFormat SwitchFormat(CharSwitch which, bool on) {
    QTextCharFormat f;
    switch (which) {
    case CharSwitch::Bold:
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        break;
    case CharSwitch::Italic:
        f.setFontItalic(on);
        break;
    case CharSwitch::Underline:
        f.setFontUnderline(on);
        break;
    }
    return f;
}

QTextCharFormat PlainLineFormat() {
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Ms Sans Serif")});
    f.setFontWeight(QFont::Normal);
    f.setForeground(QColor(0, 0, 0));
    f.setFontItalic(false);
    f.setFontPointSize(8);
    f.setFontUnderline(false);
    f.setFontStrikeOut(false);
    f.setAnchor(false);
    f.setAnchorHref(QString());
    return f;
}

QImage LoadPictureFile(const QString &path) {
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    // Decoding is bounded by the reader's allocation limit (128 MB by default), so a huge or
    // hostile file fails instead of exhausting memory.
    reader.setAutoTransform(true);
    return reader.read();
}

QString InsertPicture(QTextCursor &cursor, const QImage &image) {
    QTextDocument *doc = cursor.document();
    QString name;
    for (int n = 1;; ++n) {
        name = QStringLiteral("quillo-picture:%1").arg(n);
        if (!doc->resource(QTextDocument::ImageResource, QUrl(name)).isValid())
            break;
    }
    doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(image.width());
    format.setHeight(image.height());
    cursor.insertImage(format);
    return name;
}
