#include "store/recoverycopies.h"

#include "platform/atomicfile.h"
#include "platform/folderwalk.h"
#include "platform/nativepath.h"
#include "store/contenthash.h"
#include "store/documentio.h"
#include "store/paths.h"
#include "store/recoveryjournal.h"

#include <QDir>
#include <QTextDocument>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kInfoExtension = QStringLiteral(".info");
// Journals live in a folder of their own, beside the copies' two files.
const QString kJournalFolder = QStringLiteral("journals/");

QString infoPath(const QString &id) {
    return RecoveryCopiesFolder() + id + kInfoExtension;
}

// The description is UTF-8 lines of "key=value"; the note's path is percent-encoded, so a
// name of any bytes survives.
QByteArray infoText(const RecoveryCopyInfo &info) {
    QByteArray text;
    const auto line = [&text](const char *key, const QByteArray &value) {
        text += key;
        text += '=';
        text += value;
        text += '\n';
    };
    line("note", NativePath(info.notePath).toPercentEncoding());
    line("encoding", info.encoding);
    line("bom", info.bom ? "1" : "0");
    line("line-ending", info.lineEnding.toHex());
    line("base", info.baseHash.toHex());
    line("time", info.time.toString(Qt::ISODateWithMs).toUtf8());
    return text;
}

bool parseInfo(const QString &id, const QByteArray &text, RecoveryCopyInfo *info) {
    info->id = id;
    bool hasNote = false;
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1);
        if (key == "note") {
            info->notePath = PathFromNative(QByteArray::fromPercentEncoding(value));
            hasNote = !info->notePath.isEmpty();
        } else if (key == "encoding") {
            info->encoding = value;
        } else if (key == "bom") {
            info->bom = value == "1";
        } else if (key == "line-ending") {
            info->lineEnding = QByteArray::fromHex(value);
        } else if (key == "base") {
            info->baseHash = QByteArray::fromHex(value);
        } else if (key == "time") {
            info->time = QDateTime::fromString(QString::fromUtf8(value), Qt::ISODateWithMs);
        }
    }
    return hasNote;
}

void removeFile(const QString &path) {
    ::unlink(NativePath(path).constData());
}

// A file's bytes as they are (a journal is no document); false when it cannot be read.
bool readRaw(const QString &path, QByteArray *bytes) {
    const int fd = ::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bytes->clear();
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes->append(buffer, got);
    ::close(fd);
    return got == 0;
}

// The text a document file shows in the editor; empty when it cannot be read. `kindPath`
// names the kind.
QString documentText(const QString &kindPath, const QByteArray &bytes) {
    QTextDocument doc;
    DocumentFileState state;
    if (!ReadDocumentContent(kindPath, bytes, &doc, &state))
        return {};
    return doc.toPlainText();
}

QByteArray hashOf(const QByteArray &bytes) {
    return ContentHash(bytes);
}

bool makeParentFolder(const QString &path, QString *error) {
    const QString parent = ParentPath(path);
    if (parent.isEmpty() || TypeOfPath(parent) == PathType::Folder)
        return true;
    if (QDir().mkpath(parent))
        return true;
    *error = QStringLiteral("не удалось создать папку \"%1\"").arg(ShownPath(parent));
    return false;
}

} // namespace

QString RecoveryCopiesFolder() {
    return ProgramFolder() + QStringLiteral(".recovery/");
}

QString RecoveryContentPath(const QString &id, const QString &notePath) {
    return RecoveryCopiesFolder() + id + FileExtension(notePath);
}

QString RecoveryJournalPath(const QString &id) {
    return RecoveryCopiesFolder() + kJournalFolder + id + QStringLiteral(".journal");
}

QString RecoveryJournalBasePath(const QString &id) {
    return RecoveryCopiesFolder() + kJournalFolder + id + QStringLiteral(".base");
}

bool WriteRecoveryCopyInfo(const RecoveryCopyInfo &info, QString *error) {
    const QString journals = RecoveryCopiesFolder() + kJournalFolder;
    if (!QDir().mkpath(journals)) {
        if (error)
            *error = QStringLiteral("не удалось создать папку \"%1\"").arg(journals);
        return false;
    }
    return WriteFileAtomically(infoPath(info.id), infoText(info), error);
}

bool WriteRecoveryCopyFiles(const RecoveryCopyInfo &info, const QByteArray &content,
                            QString *error) {
    // The description first: content without one could not be offered back.
    const QString contentPath = RecoveryContentPath(info.id, info.notePath);
    if (!WriteRecoveryCopyInfo(info, error) || !WriteFileAtomically(contentPath, content, error))
        return false;
    for (const QString &name : FolderEntryNames(RecoveryCopiesFolder())) {
        const QString path = RecoveryCopiesFolder() + name;
        if (path != contentPath && path != infoPath(info.id) &&
            (name == info.id || name.startsWith(info.id + QLatin1Char('.'))))
            removeFile(path);
    }
    return true;
}

void RemoveRecoveryCopyFiles(const QString &id) {
    if (id.isEmpty())
        return;
    // The content goes first: a description without content is passed over.
    for (const QString &name : FolderEntryNames(RecoveryCopiesFolder())) {
        if ((name == id || name.startsWith(id + QLatin1Char('.'))) &&
            !name.endsWith(kInfoExtension))
            removeFile(RecoveryCopiesFolder() + name);
    }
    removeFile(RecoveryJournalPath(id));
    removeFile(RecoveryJournalBasePath(id));
    removeFile(infoPath(id));
}

FirstDifference FirstDifferingLine(const QString &copyText, const QString &noteText) {
    const QStringList copyLines = copyText.split(QLatin1Char('\n'));
    const QStringList noteLines = noteText.split(QLatin1Char('\n'));
    const qsizetype common = std::min(copyLines.size(), noteLines.size());
    for (qsizetype i = 0; i < std::max(copyLines.size(), noteLines.size()); ++i) {
        const QString copyLine = i < copyLines.size() ? copyLines.at(i) : QString();
        const QString noteLine = i < noteLines.size() ? noteLines.at(i) : QString();
        if (i >= common || copyLine != noteLine)
            return {int(i + 1), copyLine, noteLine};
    }
    return {};
}

namespace {

// The copies whose description and content are both there.
QList<RecoveryCopy> completeCopies(const QStringList &exceptIds) {
    QList<RecoveryCopy> copies;
    for (const QString &name : FolderEntryNames(RecoveryCopiesFolder())) {
        if (!name.endsWith(kInfoExtension))
            continue;
        const QString id = name.chopped(kInfoExtension.size());
        if (id.isEmpty() || exceptIds.contains(id))
            continue;
        QByteArray infoBytes;
        RecoveryCopy copy;
        if (!ReadDocumentBytes(infoPath(id), &infoBytes) || !parseInfo(id, infoBytes, &copy.info))
            continue;
        copy.contentPath = RecoveryContentPath(id, copy.info.notePath);
        // A copy whose content never got written, nor a journal of edits, is passed over.
        if (TypeOfPath(copy.contentPath) == PathType::File ||
            TypeOfPath(RecoveryJournalPath(id)) == PathType::File)
            copies.append(copy);
    }
    return copies;
}

} // namespace

bool ReadRecoveryCopyContent(const RecoveryCopy &copy, QByteArray *content, QDateTime *time,
                             QString *error) {
    const QString id = copy.info.id;
    QByteArray copyBytes;
    const bool hasCopy = TypeOfPath(copy.contentPath) == PathType::File;
    if (hasCopy && !ReadDocumentBytes(copy.contentPath, &copyBytes, error))
        return false;
    QByteArray journalBytes;
    const ParsedJournal journal = readRaw(RecoveryJournalPath(id), &journalBytes)
                                      ? ParseJournal(journalBytes)
                                      : ParsedJournal();
    // What the journal starts from: the content file it was begun with, or, before there is
    // one, the note as it was (kept by a second name, else the note itself while unchanged).
    QByteArray base;
    bool baseFound = false;
    if (journal.valid && journal.base.kind == JournalBase::Kind::Copy) {
        baseFound = hasCopy && ContentHash(copyBytes) == journal.base.contentHash;
        base = copyBytes;
    } else if (journal.valid && !hasCopy) {
        // A content file, once written, holds every edit of a journal begun on the note.
        for (const QString &path : {RecoveryJournalBasePath(id), copy.info.notePath}) {
            if (ReadDocumentBytes(path, &base) && ContentHash(base) == journal.base.contentHash) {
                baseFound = true;
                break;
            }
        }
    }
    if (baseFound && !journal.changes.isEmpty()) {
        QTextDocument doc;
        DocumentFileState form;
        // The edits are repeated by position: only on the very text they were made on.
        if (ReadDocumentContent(copy.info.notePath, base, &doc, &form) &&
            FingerprintOf(&doc) == journal.base.fingerprint) {
            QDateTime last;
            if (ReplayJournal(journal, &doc, &last) > 0) {
                form.encoding = copy.info.encoding;
                form.bom = copy.info.bom;
                form.lineEnding = copy.info.lineEnding;
                *content = DocumentFileBytes(&doc, DocumentKindOf(copy.info.notePath), form);
                if (time && last > *time)
                    *time = last;
                return true;
            }
        }
    }
    if (hasCopy) {
        *content = copyBytes;
        return true;
    }
    if (baseFound) {
        *content = base; // no edit of the journal could be repeated: the note as it was
        return true;
    }
    if (error)
        *error = QStringLiteral("копия не найдена");
    return false;
}

bool HasRecoveryCopies(const QStringList &exceptIds) {
    return !completeCopies(exceptIds).isEmpty();
}

QList<RecoveryCopy> ListRecoveryCopies(const QStringList &exceptIds) {
    QList<RecoveryCopy> copies;
    for (RecoveryCopy copy : completeCopies(exceptIds)) {
        QByteArray content;
        if (!ReadRecoveryCopyContent(copy, &content, &copy.info.time))
            continue;

        QByteArray noteBytes;
        if (TypeOfPath(copy.info.notePath) != PathType::File) {
            copy.note = RecoveryCopy::Note::Missing;
        } else {
            ReadDocumentBytes(copy.info.notePath, &noteBytes);
            copy.note = hashOf(noteBytes) == copy.info.baseHash ? RecoveryCopy::Note::Unchanged
                                                                : RecoveryCopy::Note::Changed;
        }
        copy.difference = FirstDifferingLine(documentText(copy.info.notePath, content),
                                             documentText(copy.info.notePath, noteBytes));
        copies.append(copy);
    }
    std::sort(copies.begin(), copies.end(), [](const RecoveryCopy &a, const RecoveryCopy &b) {
        return a.info.time < b.info.time;
    });
    return copies;
}

RecoveryOutcome RestoreRecoveryCopy(const RecoveryCopy &copy, const QDateTime &now) {
    RecoveryOutcome outcome;
    QByteArray content;
    if (!ReadRecoveryCopyContent(copy, &content, nullptr, &outcome.error))
        return outcome;
    const QString note = copy.info.notePath;
    switch (TypeOfPath(note)) {
    case PathType::Missing:
        if (!makeParentFolder(note, &outcome.error))
            return outcome;
        break;
    case PathType::File: {
        // The note holds the copy already (the save that would have removed it was cut
        // short): nothing to write.
        QByteArray current;
        if (!ReadDocumentBytes(note, &current, &outcome.error))
            return outcome;
        if (current == content) {
            RemoveRecoveryCopyFiles(copy.info.id);
            outcome.ok = true;
            return outcome;
        }
        // The note is still what the edits started from: the restore is the save the crash
        // prevented, and the copy holds all the note did. Only a note changed since (by
        // another program, or a later save) has text of its own, which stays beside it.
        if (hashOf(current) == copy.info.baseHash)
            break;
        outcome.path =
            LabelledCopyPath(note, QStringLiteral("до восстановления ") + CopyTimeLabel(now));
        if (!WriteFileAtomically(outcome.path, current, &outcome.error)) {
            outcome.path.clear();
            return outcome;
        }
        break;
    }
    case PathType::Folder:
    case PathType::Other:
        outcome.error = QStringLiteral("на месте документа теперь не файл");
        return outcome;
    }
    if (!WriteFileAtomically(note, content, &outcome.error))
        return outcome;
    RemoveRecoveryCopyFiles(copy.info.id);
    outcome.ok = true;
    return outcome;
}

RecoveryOutcome KeepRecoveryCopyBeside(const RecoveryCopy &copy) {
    RecoveryOutcome outcome;
    QByteArray content;
    if (!ReadRecoveryCopyContent(copy, &content, nullptr, &outcome.error) ||
        !makeParentFolder(copy.info.notePath, &outcome.error))
        return outcome;
    const QString path = LabelledCopyPath(copy.info.notePath, QStringLiteral("восстановлено ") +
                                                                  CopyTimeLabel(copy.info.time));
    if (!WriteFileAtomically(path, content, &outcome.error))
        return outcome;
    RemoveRecoveryCopyFiles(copy.info.id);
    outcome.ok = true;
    outcome.path = path;
    return outcome;
}
