#pragma once

#include "store/paths.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class QTextDocument;
class ReplacedContentKeeper;

// Reading and writing document files. A rich-text document is RTF; a plain-text one is
// written back in the encoding and line ending it was read in.

// The file as it was when read or last written: its identity and times. Another program's
// change shows here, even one that keeps the size and the modification time.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0; // the inode's change time, which copying tools cannot set
    bool operator==(const FileStamp &) const = default;
};
FileStamp ReadFileStamp(const QString &path);

// What is known about the file the editor's content came from.
struct DocumentFileState {
    bool loaded = false; // the editor holds what was read from `path`
    // The file holds a paragraph too long to edit: the editor shows it broken into lines, for
    // reading only (`loaded` is false, so none of it is ever written back).
    bool readOnly = false;
    QString path;
    // Plain text: the form it was read in (new files: UTF-8 without a mark, "\n").
    QByteArray encoding = "UTF-8";
    bool bom = false;
    QByteArray lineEnding = "\n"; // the file's most frequent line ending
    FileStamp stamp;
    QByteArray contentHash; // of the bytes read or last written
};

// Loads `path` into `doc`: RTF content as rich text, anything else as plain text. A file
// named as rich text (.rtf, .zotix) must hold RTF, and a file that is plainly binary (a
// picture, an archive, a program) is no document. Only regular files are read. On failure
// `doc` is left empty, `state->loaded` is false and `error` says why. `content`, when given,
// receives the bytes that were read.
bool LoadDocumentFile(const QString &path, QTextDocument *doc, DocumentFileState *state,
                      QString *error = nullptr, QByteArray *content = nullptr);

// Told now and then how far a reading got (`done` of `total`); returning false stops it.
using LoadProgress = std::function<bool(qint64 done, qint64 total)>;

// LoadDocumentFile for a reading that may be stopped: a stopped one fails with an empty `doc`.
bool LoadDocumentFile(const QString &path, QTextDocument *doc, DocumentFileState *state,
                      QString *error, QByteArray *content, const LoadProgress &progress);

// The reading part of LoadDocumentFile for bytes already in hand (read from `path`, whose name
// gives the kind): the same document as loading the file gives, without looking at the disk.
// `state` takes the plain-text form and the content's hash, not the file's stamp.
bool ReadDocumentContent(const QString &path, const QByteArray &data, QTextDocument *doc,
                         DocumentFileState *state, QString *error = nullptr,
                         const LoadProgress &progress = {});

// Whether writing `doc` as plain text would lose more than its one font: pictures, tables,
// lists, bold, italic, underline, colours, alignment, links, or text in several fonts or
// sizes.
bool PlainTextLosesFormatting(const QTextDocument *doc);

// Writes `doc` to `path` as `kind` (RTF, or plain text in the form `state` remembers) through
// the atomic writer: a crash or a full disk leaves either the old or the new content, and
// the file keeps its permissions. A file without any write
// permission is not replaced. On success `state` records the new file; on failure the old
// file is unchanged and `error` holds the system's reason. `keeper`, when given, is told
// before content other than what `state` recorded replaces the file.
bool SaveDocumentFile(const QString &path, const QTextDocument *doc, DocumentKind kind,
                      DocumentFileState *state, QString *error = nullptr,
                      ReplacedContentKeeper *keeper = nullptr);

// Records the file's stamp and the hash of its content in `state`.
void RecordFileStamp(const QString &path, DocumentFileState *state);

// True when the file is no longer the one `state` recorded: changed by another program since
// it was read or last written. Only when its stamp differs is its content read, and only a
// different content counts: a file touched or copied over with the same bytes is unchanged.
bool FileChangedSince(const QString &path, const DocumentFileState &state);

// The bytes a document is written as: RTF, or plain text in the encoding and line ending
// `state` remembers, with every character the editor holds (no-break spaces, line
// separators and tabs included).
QByteArray DocumentFileBytes(const QTextDocument *doc, DocumentKind kind,
                             const DocumentFileState &state);

// A free name beside `path` for a copy made at `when`: "name (конфликт YYYY-MM-DD HH-MM-SS).ext",
// with " 2", " 3"... added inside the parentheses when that name is taken.
QString ConflictCopyPath(const QString &path, const QDateTime &when);

// A free name beside `path`: "name (label).ext", with " 2", " 3"... added inside the
// parentheses when that name is taken.
QString LabelledCopyPath(const QString &path, const QString &label);
// The time a copy's name carries: "YYYY-MM-DD HH-MM-SS".
QString CopyTimeLabel(const QDateTime &when);

// A whole document file's bytes (a regular file that is not plainly binary); false and the
// reason when it cannot be read.
bool ReadDocumentBytes(const QString &path, QByteArray *bytes, QString *error = nullptr);

// Where the editor's text goes when its document cannot take it (the file was deleted or
// replaced by a folder, or a save failed at a shut-down nobody attends): the folder
// "Recovered" in the program folder. In code this folder and its copies are "rescue" ones;
// "recovery" names only the crash copies of the hidden folder ".recovery" (recoverycopies.h).
QString RescueFolder();
// A free name there for `path`'s copy made at `when`: "name (YYYY-MM-DD HH-MM-SS).ext".
QString RescueCopyPath(const QString &path, const QDateTime &when);

// "1,234 bytes": digits grouped by threes with the locale's group separator.
QString FormatByteSize(qint64 bytes);
// The same count in the program's own Russian texts: "1 байт", "2 байта", "1 234 567 байт".
QString ByteCountText(qint64 bytes);

// The file name's extension from its last "." on ("." included); empty when the name has
// none. Dots in folder names do not count.
QString FileExtension(const QString &path);

// A name chosen in the file dialog: unchanged when it has an extension, else with the
// current document's extension added; empty (cancelled) when that has none either.
QString WithDocumentExtension(const QString &chosen, const QString &currentDocumentPath);

// The path with its file name's extension replaced by (or, without one, followed by) "." and
// `extension`.
QString PathWithExtension(const QString &path, const QString &extension);
