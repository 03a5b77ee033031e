#include "store/documentmirror.h"

#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>

#include <algorithm>

namespace {

// A format as another document on another thread can hold it: a copy of its own (a shared one
// keeps caches that both threads would fill), without the index of a list or frame object,
// which means nothing there.
template <typename Format> Format portable(const Format &format) {
    Format copy;
    copy.merge(format);
    copy.setObjectIndex(-1);
    return copy;
}

// The block that holds the character at `position`, which may lie past the document's end
// (a change report counts the document's final paragraph mark).
QTextBlock blockAt(const QTextDocument *doc, int position) {
    return doc->findBlock(std::clamp(position, 0, doc->characterCount() - 1));
}

} // namespace

bool CanMirror(const QTextDocument *doc) {
    return doc->rootFrame()->childFrames().isEmpty();
}

DocumentPatch TakePatch(const QTextDocument *doc, int from, int removed, int added) {
    DocumentPatch patch;
    patch.from = from;
    patch.removed = removed;
    patch.added = added;
    patch.characterCount = doc->characterCount();
    patch.blockCount = doc->blockCount();
    const QTextBlock last = blockAt(doc, from + added);
    for (QTextBlock block = blockAt(doc, from); block.isValid(); block = block.next()) {
        MirrorBlock taken{portable(block.blockFormat()), portable(block.charFormat()), {}};
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = portable(fragment.charFormat());
            if (format.isImageFormat()) {
                const QString name = format.toImageFormat().name();
                QVariant image = doc->resource(QTextDocument::ImageResource, QUrl(name));
                // A pixmap belongs to the interface thread; the mirror's thread gets an image.
                if (image.metaType().id() == QMetaType::QPixmap)
                    image = image.value<QPixmap>().toImage();
                if (image.isValid())
                    patch.images.insert(name, image);
            }
            taken.fragments.append({fragment.text(), format});
        }
        patch.blocks.append(std::move(taken));
        if (block == last)
            break;
    }
    return patch;
}

bool ApplyPatch(QTextDocument *mirror, const DocumentPatch &patch) {
    if (patch.blocks.isEmpty())
        return false;
    for (auto it = patch.images.cbegin(); it != patch.images.cend(); ++it)
        mirror->addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());

    // The text before `from` and after the change is the same in both documents, so the
    // paragraphs that held the change in the mirror are exactly those the patch brings.
    const QTextBlock first = blockAt(mirror, patch.from);
    const QTextBlock last = blockAt(mirror, patch.from + patch.removed);
    QTextCursor cursor(mirror);
    cursor.beginEditBlock();
    cursor.setPosition(first.position());
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    for (qsizetype i = 0; i < patch.blocks.size(); ++i) {
        const MirrorBlock &block = patch.blocks.at(i);
        if (i == 0) {
            cursor.setBlockFormat(block.format);
            cursor.setBlockCharFormat(block.charFormat);
        } else {
            cursor.insertBlock(block.format, block.charFormat);
        }
        for (const MirrorFragment &fragment : block.fragments)
            cursor.insertText(fragment.text, fragment.format);
    }
    cursor.endEditBlock();
    return mirror->characterCount() == patch.characterCount &&
           mirror->blockCount() == patch.blockCount;
}
