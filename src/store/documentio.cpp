#include "store/documentio.h"

#include "rtf/rtfreader.h"
#include "rtf/rtfwriter.h"
#include "store/textcodec.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

void setError(QString *error, const QString &text) {
    if (error)
        *error = text;
}

QString systemReason(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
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

} // namespace

bool LoadDocumentFile(const QString &path, QTextDocument *doc, DocumentFileState *state,
                      QString *error) {
    doc->clear();
    *state = DocumentFileState();
    state->path = path;

    // Only a regular file is read: a pipe or a device would block or never end.
    std::error_code ec;
    const std::filesystem::path native(QFile::encodeName(path).toStdString());
    if (!std::filesystem::is_regular_file(native, ec)) {
        setError(error, systemReason(ec ? ec.value()
                                        : (std::filesystem::exists(native, ec) ? EINVAL : ENOENT)));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        setError(error, file.errorString());
        return false;
    }
    file.close();

    const DocumentKind kind = DocumentKindOf(path);
    if (LooksLikeRtf(data)) {
        QString why;
        // One edit block: an editor showing `doc` lays it out once, not after every run of
        // text (for a large note that is the difference between a second and many).
        QTextCursor batch(doc);
        batch.beginEditBlock();
        const bool read = ReadRtf(data, doc, &why);
        batch.endEditBlock();
        if (!read) {
            doc->clear();
            setError(error, why);
            return false;
        }
    } else if (kind == DocumentKind::RichText && !isBlank(data)) {
        // A rich-text name over something that is not RTF: showing it as plain text and
        // saving it back as RTF would change the file behind the user's back.
        setError(error, QStringLiteral("not an RTF file"));
        return false;
    } else if (kind == DocumentKind::Text) {
        PlainText plain = DecodePlainText(data);
        state->encoding = plain.encoding;
        state->bom = plain.bom;
        state->crlf = plain.text.contains(QLatin1String("\r\n"));
        if (state->crlf)
            plain.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        doc->setPlainText(plain.text);
    }
    // An empty rich-text file (a new document) opens as an empty editor.

    finishLoad(doc);
    RecordFileStamp(path, state);
    state->loaded = true;
    return true;
}

bool SaveDocumentFile(const QString &path, const QTextDocument *doc, DocumentKind kind,
                      DocumentFileState *state, QString *error) {
    const QFileInfo info(path);
    if (info.exists()) {
        // A file the user made read-only stays as it is, even for a user the system would
        // let replace it.
        const auto anyWrite =
            QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (!(info.permissions() & anyWrite) || !info.isWritable()) {
            setError(error, systemReason(EACCES));
            return false;
        }
    }

    QByteArray bytes;
    if (kind == DocumentKind::RichText) {
        bytes = WriteRtf(doc);
    } else {
        QString text = doc->toPlainText();
        if (state->crlf)
            text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        bytes = EncodePlainText(text, state->encoding, state->bom);
    }

    // Written beside the old file and renamed over it only when complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        setError(error, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    state->path = path;
    state->loaded = true;
    RecordFileStamp(path, state);
    return true;
}

void RecordFileStamp(const QString &path, DocumentFileState *state) {
    const QFileInfo info(path);
    state->modified = info.lastModified();
    state->size = info.exists() ? info.size() : -1;
}

bool FileChangedSince(const QString &path, const DocumentFileState &state) {
    const QFileInfo info(path);
    return info.lastModified() != state.modified || info.size() != state.size;
}

QString ConflictCopyPath(const QString &path, const QDateTime &when) {
    const QString extension = FileExtension(path);
    const QString stem = path.left(path.size() - extension.size());
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    QString candidate = stem + QStringLiteral(" (conflict ") + stamp + QLatin1Char(')') + extension;
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = stem + QStringLiteral(" (conflict ") + stamp + QLatin1Char(' ') +
                    QString::number(n) + QLatin1Char(')') + extension;
    return candidate;
}

QString FormatByteSize(qint64 bytes) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(bytes) + QStringLiteral(" bytes");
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
