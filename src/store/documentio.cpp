#include "store/documentio.h"

#include "platform/atomicfile.h"
#include "platform/nativepath.h"
#include "platform/systemerror.h"
#include "rtf/rtfreader.h"
#include "rtf/rtfwriter.h"
#include "store/contenthash.h"
#include "store/longparagraphs.h"
#include "store/replacedcontent.h"
#include "store/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void setError(QString *error, const QString &text) {
    if (error)
        *error = text;
}

void finishLoad(QTextDocument *doc) {
    doc->clearUndoRedoStacks();
    doc->setModified(false);
}

bool isBlank(const QByteArray &data) {
    for (const char c : data) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

QByteArray contentHash(const QByteArray &bytes) {
    return ContentHash(bytes);
}

// Digits grouped by threes with the locale's group separator.
QString groupedDigits(qint64 number) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(number);
}

qint64 nanoseconds(const timespec &t) {
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Reads a whole regular file; the first `kBinaryCheckLength` bytes are looked at before the
// rest is read, so a large binary file is refused at once.
enum class ReadResult { Read, Failed, Binary };
ReadResult readDocumentBytes(const QString &path, QByteArray *bytes, QString *error) {
    const QByteArray native = NativePath(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        setError(error, SystemErrorText(errno));
        return ReadResult::Failed;
    }
    // Only a regular file is read: a pipe or a device would block or never end.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int code = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        setError(error, SystemErrorText(code));
        return ReadResult::Failed;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        setError(error, file.errorString());
        return ReadResult::Failed;
    }
    *bytes = file.read(kBinaryCheckLength);
    if (LooksBinary(*bytes)) {
        setError(error, QStringLiteral("не текстовый файл"));
        return ReadResult::Binary;
    }
    bytes->append(file.readAll());
    if (file.error() != QFileDevice::NoError) {
        setError(error, file.errorString());
        return ReadResult::Failed;
    }
    return ReadResult::Read;
}

// The editor's text as it holds it: only its paragraph and frame breaks become line feeds;
// no-break spaces, line separators and tabs stay what they are.
constexpr char16_t kFrameStart = 0xFDD0; // the marks a QTextDocument puts around a table
constexpr char16_t kFrameEnd = 0xFDD1;

bool isObject(const QTextCharFormat &format) {
    return format.objectType() != QTextFormat::NoObject ||
           format.hasProperty(QTextFormat::ObjectIndex);
}

// The text without the characters that stand for pictures and other objects (U+FFFC in
// an object's format); a U+FFFC read from a plain-text file is text and stays.
QString withoutObjects(const QTextDocument *doc, const QString &text) {
    QList<int> objects;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!isObject(fragment.charFormat()))
                continue;
            for (int i = fragment.position(); i < fragment.position() + fragment.length(); ++i) {
                if (i < text.size() && text.at(i) == QChar::ObjectReplacementCharacter)
                    objects.append(i);
            }
        }
    }
    if (objects.isEmpty())
        return text;
    QString kept;
    kept.reserve(text.size() - objects.size());
    qsizetype from = 0;
    for (const int at : std::as_const(objects)) {
        kept.append(QStringView(text).mid(from, at - from));
        from = at + 1;
    }
    kept.append(QStringView(text).mid(from));
    return kept;
}

QString editorPlainText(const QTextDocument *doc) {
    QString text = doc->toRawText();
    // Pictures are no text: a plain-text file never holds what stood for them.
    if (text.contains(QChar::ObjectReplacementCharacter))
        text = withoutObjects(doc, text);
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u == QChar::ParagraphSeparator || u == kFrameStart || u == kFrameEnd)
            c = QLatin1Char('\n');
    }
    return text;
}

bool isPlainCharacterFormat(const QTextCharFormat &format) {
    if (isObject(format) || format.fontWeight() > QFont::Normal || format.fontItalic() ||
        format.fontUnderline() || format.fontStrikeOut() || format.fontOverline() ||
        format.verticalAlignment() != QTextCharFormat::AlignNormal ||
        format.hasProperty(QTextFormat::BackgroundBrush) ||
        (format.isAnchor() && !format.anchorHref().isEmpty()))
        return false;
    // Black or no colour of its own.
    return !format.hasProperty(QTextFormat::ForegroundBrush) ||
           format.foreground().color() == QColor(Qt::black);
}

bool isPlainBlock(const QTextBlock &block) {
    const QTextBlockFormat format = block.blockFormat();
    const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
    return !block.textList() && format.indent() == 0 && format.textIndent() == 0 &&
           format.leftMargin() == 0 && format.rightMargin() == 0 &&
           !format.hasProperty(QTextFormat::BackgroundBrush) &&
           (horizontal == 0 || horizontal == Qt::AlignLeft || horizontal == Qt::AlignLeading ||
            horizontal == Qt::AlignAbsolute);
}

} // namespace

FileStamp ReadFileStamp(const QString &path) {
    FileStamp stamp;
    struct stat info {};
    if (::stat(NativePath(path).constData(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modifiedNs = nanoseconds(info.st_mtim);
    stamp.changedNs = nanoseconds(info.st_ctim);
    return stamp;
}

bool LoadDocumentFile(const QString &path, QTextDocument *doc, DocumentFileState *state,
                      QString *error, QByteArray *content) {
    return LoadDocumentFile(path, doc, state, error, content, {});
}

bool LoadDocumentFile(const QString &path, QTextDocument *doc, DocumentFileState *state,
                      QString *error, QByteArray *content, const LoadProgress &progress) {
    doc->clear();
    *state = DocumentFileState();
    state->path = path;

    QByteArray data;
    if (readDocumentBytes(path, &data, error) != ReadResult::Read)
        return false;
    if (!ReadDocumentContent(path, data, doc, state, error, progress))
        return false;
    state->stamp = ReadFileStamp(path);
    // A paragraph too long to lay out at every change is shown in lines, and so can never be
    // written back.
    if (BreakLongParagraphs(doc)) {
        finishLoad(doc);
        state->loaded = false;
        state->readOnly = true;
    }
    if (content)
        *content = data;
    return true;
}

namespace {

// setPlainText in pieces, telling `progress` after each; false when it stopped the reading.
bool insertPlainText(QTextDocument *doc, const QString &text, const LoadProgress &progress) {
    constexpr qsizetype kPiece = 1 << 20;
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    bool complete = true;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype to = std::min(text.size(), from + kPiece);
        if (to < text.size() && text.at(to).isLowSurrogate())
            --to; // a pair of surrogates stays in one piece
        cursor.insertText(QStringView(text).sliced(from, to - from).toString());
        from = to;
        if (!progress(from, text.size())) {
            complete = false;
            break;
        }
    }
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    return complete;
}

} // namespace

bool ReadDocumentContent(const QString &path, const QByteArray &data, QTextDocument *doc,
                         DocumentFileState *state, QString *error, const LoadProgress &progress) {
    doc->clear();
    const DocumentKind kind = DocumentKindOf(path);
    if (LooksLikeRtf(data)) {
        QString why;
        // One edit block: an editor showing `doc` lays it out once, not after every run of
        // text (for a large note that is the difference between a second and many).
        QTextCursor batch(doc);
        batch.beginEditBlock();
        const bool read = ReadRtf(data, doc, &why, progress);
        batch.endEditBlock();
        if (!read) {
            doc->clear();
            setError(error, why);
            return false;
        }
    } else if (kind == DocumentKind::RichText && !isBlank(data)) {
        // A rich-text name over something that is not RTF: showing it as plain text and
        // saving it back as RTF would change the file behind the user's back.
        setError(error, QStringLiteral("это не документ RTF"));
        return false;
    } else if (kind == DocumentKind::Text) {
        PlainText plain = DecodePlainText(data);
        state->encoding = plain.encoding;
        state->bom = plain.bom;
        state->lineEnding = DominantLineEnding(plain.text);
        if (!progress) {
            doc->setPlainText(WithLineFeeds(std::move(plain.text)));
        } else if (!insertPlainText(doc, WithLineFeeds(std::move(plain.text)), progress)) {
            doc->clear();
            setError(error, QStringLiteral("Чтение прервано"));
            return false;
        }
    }
    // An empty rich-text file (a new document) opens as an empty editor.

    finishLoad(doc);
    state->contentHash = contentHash(data);
    state->loaded = true;
    return true;
}

bool PlainTextLosesFormatting(const QTextDocument *doc) {
    if (!doc->rootFrame()->childFrames().isEmpty())
        return true; // a table
    bool first = true;
    QString family;
    qreal size = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (!isPlainBlock(block))
            return true;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!isPlainCharacterFormat(format))
                return true;
            // One font throughout is the note's font, not formatting; a second one is.
            const QString fragmentFamily = format.fontFamilies().toStringList().value(0);
            const qreal fragmentSize = format.fontPointSize();
            if (first) {
                family = fragmentFamily;
                size = fragmentSize;
                first = false;
            } else if (fragmentFamily.compare(family, Qt::CaseInsensitive) != 0 ||
                       fragmentSize != size) {
                return true;
            }
        }
    }
    return false;
}

QByteArray DocumentFileBytes(const QTextDocument *doc, DocumentKind kind,
                             const DocumentFileState &state) {
    if (kind == DocumentKind::RichText)
        return WriteRtf(doc);
    QString text = editorPlainText(doc);
    if (state.lineEnding != "\n")
        text.replace(QLatin1Char('\n'), QString::fromLatin1(state.lineEnding));
    return EncodePlainText(text, state.encoding, state.bom);
}

bool SaveDocumentFile(const QString &path, const QTextDocument *doc, DocumentKind kind,
                      DocumentFileState *state, QString *error, ReplacedContentKeeper *keeper) {
    struct stat info {};
    if (::stat(NativePath(path).constData(), &info) == 0) {
        // A file the user made read-only stays as it is, even for a user the system would
        // let replace it.
        if (!(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) ||
            ::access(NativePath(path).constData(), W_OK) != 0) {
            setError(error, SystemErrorText(EACCES));
            return false;
        }
    }

    const QByteArray bytes = DocumentFileBytes(doc, kind, *state);
    const QByteArray hash = contentHash(bytes);
    // What the file held goes to the keeper only when it is about to change.
    std::function<void(bool)> replaced;
    if (keeper && hash != state->contentHash)
        replaced = keeper->aboutToReplace(path, bytes);
    const bool written = WriteFileAtomically(path, bytes, error);
    if (replaced)
        replaced(written);
    if (!written)
        return false;
    state->path = path;
    state->loaded = true;
    state->stamp = ReadFileStamp(path);
    state->contentHash = hash;
    return true;
}

void RecordFileStamp(const QString &path, DocumentFileState *state) {
    state->stamp = ReadFileStamp(path);
    QByteArray bytes;
    if (readDocumentBytes(path, &bytes, nullptr) == ReadResult::Read)
        state->contentHash = contentHash(bytes);
}

bool FileChangedSince(const QString &path, const DocumentFileState &state) {
    const FileStamp now = ReadFileStamp(path);
    if (now == state.stamp)
        return false;
    QByteArray bytes;
    if (readDocumentBytes(path, &bytes, nullptr) != ReadResult::Read)
        return true;
    return contentHash(bytes) != state.contentHash;
}

namespace {

bool nameTaken(const QString &path) {
    struct stat info {};
    return ::lstat(NativePath(path).constData(), &info) == 0;
}

// The longest name a folder entry may have, in bytes.
constexpr qsizetype kLongestName = NAME_MAX;

// "stem (label).ext", or "stem (label 2).ext" and so on when that name is taken. The stem's
// name is shortened, a whole character at a time, so that the copy's name fits the file
// system however long the original one was. An "extension" too long to leave room for any
// name (a dot inside a long name) is shortened as part of the name.
QString freeCopyPath(const QString &stem, const QString &label, const QString &extension) {
    const qsizetype nameStart = stem.lastIndexOf(QLatin1Char('/')) + 1;
    const QString folder = stem.left(nameStart);
    QString name = stem.mid(nameStart);
    QString ending = extension;
    if (NativePath(ending).size() > kLongestName / 2) {
        name += ending;
        ending.clear();
    }
    for (int n = 1;; ++n) {
        const QString suffix = QStringLiteral(" (") + label +
                               (n > 1 ? QLatin1Char(' ') + QString::number(n) : QString()) +
                               QLatin1Char(')') + ending;
        const QString candidate =
            folder + NameFittingBytes(name, kLongestName - NativePath(suffix).size()) + suffix;
        if (!nameTaken(candidate))
            return candidate;
    }
}

} // namespace

QString CopyTimeLabel(const QDateTime &when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
}

QString LabelledCopyPath(const QString &path, const QString &label) {
    const QString extension = FileExtension(path);
    return freeCopyPath(path.left(path.size() - extension.size()), label, extension);
}

QString ConflictCopyPath(const QString &path, const QDateTime &when) {
    return LabelledCopyPath(path, QStringLiteral("конфликт ") + CopyTimeLabel(when));
}

bool ReadDocumentBytes(const QString &path, QByteArray *bytes, QString *error) {
    return readDocumentBytes(path, bytes, error) == ReadResult::Read;
}

QString RescueFolder() {
    return ProgramFolder() + QStringLiteral("Recovered/");
}

QString RescueCopyPath(const QString &path, const QDateTime &when) {
    const QString name = LastPathPart(path);
    const QString extension = FileExtension(name);
    return freeCopyPath(RescueFolder() + name.left(name.size() - extension.size()),
                        CopyTimeLabel(when), extension);
}

QString FormatByteSize(qint64 bytes) {
    return groupedDigits(bytes) + QStringLiteral(" bytes");
}

QString ByteCountText(qint64 bytes) {
    // "байта" after 2, 3 and 4 (22, 103, ...), but not after 12 to 14; "байт" after the rest.
    const qint64 lastTwo = (bytes < 0 ? -bytes : bytes) % 100;
    const bool few = lastTwo % 10 >= 2 && lastTwo % 10 <= 4 && (lastTwo < 12 || lastTwo > 14);
    const char *word = few ? "байта" : "байт";
    return groupedDigits(bytes) + QLatin1Char(' ') + QString::fromUtf8(word);
}

QString WithDocumentExtension(const QString &chosen, const QString &currentDocumentPath) {
    if (!FileExtension(chosen).isEmpty())
        return chosen;
    const QString extension = FileExtension(currentDocumentPath);
    return extension.isEmpty() ? QString() : chosen + extension;
}

QString FileExtension(const QString &path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.mid(dot) : QString();
}

QString PathWithExtension(const QString &path, const QString &extension) {
    return path.left(path.size() - FileExtension(path).size()) + QLatin1Char('.') + extension;
}
