#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "packages/zipreader.h"

#include <functional>
#include <memory>
#include <optional>

struct zip;
class DeflateAhead;
class AtomicFileStream;

// Package files (".QPK"): standard ZIP archives, deflated, entry names in UTF-8 with "/"
// separators, relative to the packed item's parent folder. One instance builds a package
// (PackFolder, then SavePackage) and reads one (ListEntries, then EntrySize and
// ExtractEntry). Calls are synchronous; the signals arrive during the call that causes them.
// Sizes are bytes, 64-bit, so a store past 2 GB shows its true size.
class PackageComponent : public QObject {
    Q_OBJECT

public:
    // What ExtractEntry did with one entry.
    enum class Extracted {
        Written,    // a new file or folder
        Unchanged,  // the file was there with the same content (a second import)
        KeptBeside, // another file had the name: the entry went beside it, under a new name
        Refused,    // unsafe or impossible here (errorString() says why); nothing was made
        Failed,     // the package is damaged or the disk refused; errorString() says why
    };

    explicit PackageComponent(QObject *parent = nullptr);
    ~PackageComponent() override;

    // The size of the package built by the last PackFolder; 0 when none was built.
    qint64 PackedSize() const;
    // The uncompressed size of an entry of the opened package, as listed; 0 for any other.
    // A name listed more than once gives its first entry's size, or the size of the entry at
    // `position` in the listing when that entry has the name.
    qint64 EntrySize(const QString &entry, qsizetype position = -1) const;
    // Moves the built package to `path`, replacing what is there unless `replace` is false
    // (then an existing item there is never replaced). False (errorString() says why) when
    // nothing was built or it could not be moved.
    bool SavePackage(const QString &path, bool replace = true);
    // Opens a package for EntrySize and ExtractEntry and gives its entry names in stored
    // order; the one empty text when it holds none or cannot be read (errorString() says why).
    QStringList ListEntries(const QString &package);
    // True when `package` is the opened package and has not changed since it was listed.
    bool IsListed(const QString &package) const;
    // Drops the built and the opened package: no package file stays open, and a built
    // package that was not saved is removed.
    void Reset();
    // Unpacks one listed entry below `destination` (a folder, with or without its trailing
    // "/"), making missing folders. Entries never land outside `destination` and never
    // replace a file there; see Extracted.
    Extracted ExtractEntry(const QString &destination, const QString &entry, int unused = 0);
    // Unpacks the listed entries in the order given, each as ExtractEntry does: small files
    // are written by writer threads while the next entries are read. `done` is called on
    // this thread for each entry in order, with errorString() and lastWrittenPath() set as
    // ExtractEntry leaves them. After a Failed entry no further entry is begun; those
    // already begun are still reported.
    // A name the package holds more than once stands for its entries in stored order: the
    // first time it is given for the first of them, the next time for the next, and each
    // after the first is unpacked after it (so it goes beside it when the content differs).
    // `positions`, when given, are the entries' places in the listing (a window's rows).
    void ExtractEntries(const QString &destination, const QStringList &entries,
                        const std::function<void(qsizetype, Extracted)> &done,
                        const QList<qsizetype> &positions = {});
    // Packs the folder or document at `item` (no trailing "/") and all below it into a
    // temporary file in temporaryFolder(). False when nothing could be built; files that
    // could not be read are left out and named by skippedFiles().
    bool PackFolder(const QString &item);
    // "1,234 bytes", as the status bar shows sizes.
    static QString FormatSize(qint64 size);
    static bool FileExists(const QString &path);

    // Beyond the operations above:
    // Why the last operation failed, or why the last entry was refused.
    QString errorString() const { return m_error; }
    // Files below the packed item that the last PackFolder could not read (display paths,
    // with the reason), in the order they were met.
    QStringList skippedFiles() const { return m_skipped; }
    // The path of the file ExtractEntry last wrote (a kept-beside copy's new name).
    QString lastWrittenPath() const { return m_lastWritten; }
    // Where PackFolder builds: the folder of the package to be saved (default: the program
    // folder's "QPK/"), so the save is a rename and a half-built file is never a ".QPK".
    QString temporaryFolder() const { return m_temporaryFolder; }
    void setTemporaryFolder(const QString &folder) { m_temporaryFolder = folder; }
    // The time stamped into kept-beside names (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

signals:
    // A short, at most two-line description of the work going on.
    void FileSaving(const QString &message);
    // Progress of the packing, 0 to 100. Setting *Cancel stops it: PackFolder then fails.
    void PercentSaved(int PercentDone, bool *Cancel);

private:
    struct PackItem;
    bool packOnce(const QList<PackItem> &items, const QString &root);
    void dropBuilt();
    void dropOpened();
    Extracted refuse(const QString &reason);
    Extracted fail(const QString &reason);
    struct FileEntry {
        const ZipReader::Entry *stored = nullptr;
        QString folder;
        QString name;
    };
    // Checks the entry at `stored` (none: the package lists no such name) and makes its
    // folders; no value when a file is to be written.
    std::optional<Extracted> prepare(const QString &destination, const QString &entry,
                                     std::optional<std::size_t> stored, FileEntry *file);
    // The listed entry `entry` stands for: its first, or the one at `position` in the listing
    // when that has the name; no value when the package lists no such name.
    std::optional<std::size_t> findEntry(const QString &entry, qsizetype position = -1) const;
    // Refuses a bomb or an entry the disk has no room for.
    std::optional<Extracted> checkRoom(const ZipReader::Entry &stored, const QString &folder);
    Extracted streamFile(const FileEntry &file);
    // Names a complete file without replacing anything (see Extracted).
    static Extracted nameNewFile(AtomicFileStream &out, const QString &folder, const QString &name,
                                 const QDateTime &when, qsizetype nameMax, QString *error,
                                 QString *written);
    const QHash<QString, std::size_t> &entryIndex() const;
    friend struct PackProgress;

    QString m_error;
    QStringList m_skipped;
    QString m_lastWritten;
    QString m_temporaryFolder;
    std::function<QDateTime()> m_clock;

    // The file the package is built into, until it is saved under its name.
    std::unique_ptr<AtomicFileStream> m_built;
    qint64 m_builtSize = 0;
    std::unique_ptr<DeflateAhead> m_ahead; // the files being deflated for it
    QHash<QByteArray, int> m_unreadable;   // files the last write could not read, and why

    // The opened package, its entry indexes by listed name.
    ZipReader m_reader;
    QString m_openedPath;
    QStringList m_names;                           // as listed
    mutable QHash<QString, std::size_t> m_entries; // listed name to its first entry, when asked
    mutable QHash<std::size_t, std::size_t> m_nextSame; // an entry to the next of its name
    QSet<QByteArray> m_checkedFolders; // folders below the destination known to be folders
    QString m_lastFolderName;          // the folder part of the last file entry ("a/b/")
    QString m_lastFolderPath;          // and where it was made
    QString m_lastFolderDestination;   // below this destination
    qsizetype m_lastFolderBytes = 0;   // the length of that path on disk
    qsizetype m_nameMax = 255;         // the longest name the destination's disk takes, bytes
    qint64 m_spaceLeft = 0;            // free space there at the last look, less what came since
    QString m_spaceCheckedFor;         // the destination it was looked at for
    QString m_destination;
};
