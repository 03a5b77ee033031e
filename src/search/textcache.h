#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>
#include <mutex>
#include <vector>

struct stat;

// What tells one version of a note file from another: a save, an external edit or a file put
// in its place changes at least one of these (an edit that keeps the size and sets the
// modification time back still moves the change time).
struct NoteIdentity {
    quint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;

    static NoteIdentity of(const struct stat &info);
    bool operator==(const NoteIdentity &) const = default;
};

// A disposable cache of every searched note's text, in one file of the program folder (never
// below UserFiles, so never packed). Each note's text is kept folded as a search without
// options folds it (case and "ё"), in UTF-8: a note whose folded text does not hold the folded
// query holds no match under any options, so a search reads from the disk only the notes that
// may match and those the cache does not know in their present version. An entry is used only
// while the note's identity (path bytes, size, modification and change times in nanoseconds,
// inode, device) is the one it was made from; the search checks it with a stat of each note.
// A missing, foreign or damaged file (wrong format, length or checksum) is taken for an empty
// cache and written anew after the next search; deleting it changes no result.
class TextCache {
public:
    struct Entry {
        QByteArrayView path; // the note's absolute path, its exact bytes
        NoteIdentity identity;
        QByteArrayView text; // folded UTF-8; empty for a file that is no text
        bool isText = true;
    };

    // A fixed view of the cache, taken when a search starts; it stays valid however the cache
    // changes meanwhile.
    class Snapshot {
    public:
        const std::vector<Entry> &entries() const { return m_entries; }
        // The index of the note's entry, or -1.
        qsizetype find(QByteArrayView path) const;

    private:
        friend class TextCache;
        struct ViewHash {
            size_t operator()(QByteArrayView v) const noexcept;
        };
        void index();

        std::vector<Entry> m_entries;
        std::vector<quint32> m_slots; // open addressing by the path's hash: an entry's index + 1
        size_t m_mask = 0;
        std::vector<std::shared_ptr<const void>> m_owners; // what the views point into
    };

    // A note read anew by a search.
    struct Update {
        QByteArray path;
        NoteIdentity identity;
        QByteArray text;
        bool isText = true;
    };

    explicit TextCache(QString filePath);
    ~TextCache();
    TextCache(const TextCache &) = delete;
    TextCache &operator=(const TextCache &) = delete;

    // The cache of the program folder this process uses now.
    static std::shared_ptr<TextCache> forProgramFolder();
    static QString fileIn(const QString &programFolder);
    const QString &filePath() const { return m_filePath; }

    // The cache as it is now; the file is (re)read when it is new or was replaced by another
    // process.
    std::shared_ptr<const Snapshot> snapshot();

    // What a complete search below `root` (native, ending with "/") learned: `updates` are the
    // notes read anew; every entry of `base` below `root` not marked in `seen` is gone. The
    // cache keeps the result and writes its file.
    void store(const Snapshot &base, QByteArrayView root, const std::vector<char> &seen,
               std::vector<Update> updates);

    // The form a note's text is kept in.
    static QByteArray foldedText(QStringView text);

private:
    std::shared_ptr<const Snapshot> load();
    bool write(const Snapshot &snapshot);

    const QString m_filePath;
    std::mutex m_mutex;
    std::shared_ptr<const Snapshot> m_current;
    NoteIdentity m_fileIdentity; // of the file m_current was read from or written to
    bool m_loaded = false;
};
