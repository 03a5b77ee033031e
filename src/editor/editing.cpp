#include "editor/editing.h"

#include <QColor>
#include <QFont>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QVariant>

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

} // namespace

void ReplaceSelectionText(QTextCursor &cursor, const QString &text) {
    if (!cursor.hasSelection())
        return;
    QTextCursor first(cursor.document());
    first.setPosition(cursor.selectionStart() + 1);
    QTextCharFormat format = first.charFormat();
    // A picture does not survive as text.
    format.clearProperty(QTextFormat::ObjectType);
    QString plain = text;
    plain.remove(QChar::ObjectReplacementCharacter);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertText(plain, format);
    cursor.endEditBlock();
}

bool SelectionHasThroughout(const QTextCursor &cursor, CharSwitch which) {
    if (!cursor.hasSelection())
        return hasSwitch(cursor.charFormat(), which);
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QTextDocument *doc = cursor.document();
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.position() + frag.length() <= start || frag.position() >= end)
                continue;
            if (!hasSwitch(frag.charFormat(), which))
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
