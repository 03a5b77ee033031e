#pragma once

#include <QByteArray>
#include <QString>

// Every file Quillo writes goes through here. The bytes go to a new file with a short hidden
// name of its own in the same folder (so a name of any length the file system accepts can be
// written), every write, the flush to the disk and the close are checked, and only a complete
// file is renamed over `path`. A full disk, a read-only folder or a crash therefore leaves
// either the old content or the new one, never a part. An existing file keeps its
// permissions; a symbolic link stays a link and its target is written. On failure `path` is
// untouched and `error` holds the system's reason.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Removes the hidden files WriteFileAtomically left behind in `folder` (and, with
// `subfolders`, the folders below it) when a process was killed before it could name them:
// files only (no link is followed), and only those no running writer holds. The file each was
// to replace is whole, with its previous content. Returns how many were removed.
int RemoveLeftoverWrites(const QString &folder, bool subfolders = true);

// The same rules for content too large to hold at once (an unpacked entry of a package): the
// bytes go to an unnamed file in `folder` as they come (a hidden temporary file where the
// file system has no unnamed ones), and commit() gives the complete file its name. A stream
// dropped before commit() leaves nothing behind.
class AtomicFileStream {
public:
    explicit AtomicFileStream(const QString &folder);
    ~AtomicFileStream();
    AtomicFileStream(const AtomicFileStream &) = delete;
    AtomicFileStream &operator=(const AtomicFileStream &) = delete;

    bool open(QString *error = nullptr);
    bool write(const char *data, qsizetype size, QString *error = nullptr);
    // Forces what was written (here or through temporaryPath()) to the disk now, where a full
    // disk may only show; commit() then does not sync the data again. A failure abandons
    // the file.
    bool sync(QString *error = nullptr);
    // The temporary file until it is named (to compare it with another file first).
    QString temporaryPath() const;
    // Flushes, syncs and closes the file, then names it `path`. With `replace` false an
    // existing item at `path` is never replaced: commit() fails and `*exists` becomes true.
    // A complete file that could not be named (taken name, another file system: errno tells)
    // waits for commit() with another name, a copy from temporaryPath(), or abandon().
    // Without `sync` the data is not forced to the disk first: the name still never shows a
    // part of the file to any program, but a power cut may leave the new file empty. Only
    // for new files that exist elsewhere too (unpacked entries), where a sync per file
    // would cost more than the whole rest of the work.
    bool commit(const QString &path, bool replace, QString *error = nullptr, bool *exists = nullptr,
                bool sync = true);
    // Removes the temporary file.
    void abandon();

private:
    QByteArray m_folder;
    QByteArray m_temporary;
    int m_fd = -1;
    bool m_unnamed = false; // an O_TMPFILE file: m_temporary is its /proc/self/fd path
    bool m_synced = false;
};
