#pragma once

#include "store/paths.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QTextDocument;

// Reading and writing document files. A rich-text document is RTF; a plain-text one is
// written back in the encoding and line ending it was read in.

// What is known about the file the editor's content came from.
struct DocumentFileState {
    bool loaded = false; // the editor holds what was read from `path`
    QString path;
    // Plain text: the form it was read in (new files: UTF-8 without a mark, "\n").
    QByteArray encoding = "UTF-8";
    bool bom = false;
    bool crlf = false;
    // The file as it was when read or last written; another program's change shows here.
    QDateTime modified;
    qint64 size = -1;
};

// Loads `path` into `doc`: RTF content as rich text, anything else as plain text. A file
// named as rich text (.rtf, .zotix) must hold RTF. Only regular files are read. On failure
// `doc` is left empty, `state->loaded` is false and `error` says why.
bool LoadDocumentFile(const QString &path, QTextDocument *doc, DocumentFileState *state,
                      QString *error = nullptr);

// Writes `doc` to `path` as `kind` (RTF, or plain text in the form `state` remembers) through
// a new file beside it that then replaces the old one, which keeps its permissions. A crash
// or a full disk leaves either the old or the new content. A file without any write
// permission is not replaced. On success `state` records the new file; on failure the old
// file is unchanged and `error` holds the system's reason.
bool SaveDocumentFile(const QString &path, const QTextDocument *doc, DocumentKind kind,
                      DocumentFileState *state, QString *error = nullptr);

// Records the file's modification time and size in `state`.
void RecordFileStamp(const QString &path, DocumentFileState *state);

// True when the file is no longer the one `state` recorded: changed by another program since
// it was read or last written.
bool FileChangedSince(const QString &path, const DocumentFileState &state);

// A free name beside `path` for a copy made at `when`: "name (conflict YYYY-MM-DD HH-MM-SS).ext",
// with " 2", " 3"... added inside the parentheses when that name is taken.
QString ConflictCopyPath(const QString &path, const QDateTime &when);

// "1,234 bytes": digits grouped by threes with the locale's group separator.
QString FormatByteSize(qint64 bytes);

// The file name's extension from its last "." on ("." included); empty when the name has
// none. Dots in folder names do not count.
QString FileExtension(const QString &path);

// A name chosen in the file dialog: unchanged when it has an extension, else with the
// current document's extension added; empty (cancelled) when that has none either.
QString WithDocumentExtension(const QString &chosen, const QString &currentDocumentPath);

// The path with its file name's extension replaced by (or, without one, followed by) "." and
// `extension`.
QString PathWithExtension(const QString &path, const QString &extension);
