#pragma once

#include "store/replacedcontent.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>

// One kept version of a note: the content a save (or a restore) replaced, or edits dropped
// on purpose.
struct NoteVersion {
    int number = 0; // 1 for the oldest version kept, counting up to the newest
    QDateTime time; // when it was replaced or dropped
    qint64 size = 0;
    bool unsaved = false; // edits that were never saved, dropped on purpose
    QByteArray hash;
    QString firstChangedLine; // the first line the next content changed, as text
};

// An item deleted in Quillo, kept with its place.
struct DeletedItem {
    QString id;
    QString formerPath; // full path, in the program's path form
    QDateTime time;
    bool folder = false;
};

// The history of the store: every version of a note that Quillo replaced and every item it
// deleted, kept in the hidden folder ".history/" of the program folder (outside "UserFiles",
// so the tree never shows it and no package includes it). A note's versions are found by
// the note's path, which the history follows through renames and moves made in Quillo.
//
// Versions are written on a thread of their own, so a save never waits for its history; a
// version that could not be kept is reported by versionNotKept and never fails the save.
// Every file of the history is written with the atomic writer, so a crash leaves either the
// old history or the new one.
class NoteHistory : public QObject, public ReplacedContentKeeper {
    Q_OBJECT

public:
    // The history of the store in `programFolder` (ending with "/").
    explicit NoteHistory(const QString &programFolder, QObject *parent = nullptr);
    // Finishes the versions still being written.
    ~NoteHistory() override;

    // ".history/" in the program folder.
    QString folder() const { return m_folder; }
    // The time versions and deletions are stamped with (tests inject theirs).
    void setClock(std::function<QDateTime()> clock);
    // The limit of the history's size in bytes; 0 chooses AutomaticHistoryLimit.
    void setSizeLimit(qint64 bytes);
    // Waits until every version handed over so far is written (or reported as not kept).
    void waitForIdle();

    // ReplacedContentKeeper: the file's present content is held open now and kept in the
    // background once the new content was written.
    std::function<void(bool written)> aboutToReplace(const QString &path,
                                                     const QByteArray &newContent) override;
    void keepDroppedEdits(const QString &path, const QByteArray &content) override;

    // The note's versions, oldest first.
    QList<NoteVersion> versions(const QString &path);
    bool readVersion(const QString &path, int number, QByteArray *content,
                     QString *error = nullptr);
    // Writes version `number` over the note. Its present content becomes a version first, so
    // the restore can be undone; when that cannot be kept the note is not touched.
    bool restoreVersion(const QString &path, int number, QString *error = nullptr);
    // Writes version `number` beside the note as "name (версия YYYY-MM-DD HH-MM-SS).ext"; the
    // copy's path, or empty on failure.
    QString saveVersionCopy(const QString &path, int number, QString *error = nullptr);

    // The item at `oldPath` is now at `newPath` (a rename or a move in Quillo): the histories
    // of the notes at or below it follow.
    void itemMoved(const QString &oldPath, const QString &newPath);
    // Deletes the item at `path` by moving it into the history. False (and the item left as
    // it was) when it could not be kept.
    bool keepDeletedItem(const QString &path, QString *error = nullptr);
    // Deleted items kept, newest first.
    QList<DeletedItem> deletedItems();
    // Puts a deleted item back at its former path, or beside the item now holding that name
    // as "name (восстановлено YYYY-MM-DD HH-MM-SS).ext"; never over anything.
    bool restoreDeletedItem(const QString &id, QString *restoredPath = nullptr,
                            QString *error = nullptr);

    // Drops what the retention rules and the size limit no longer keep.
    void prune();
    // The bytes the history takes.
    qint64 diskSize() const;

signals:
    // A version of `path` could not be kept (the save itself went on).
    void versionNotKept(const QString &path, const QString &reason);

public:
    struct Pack {
        QString name;
        QList<QByteArray> hashes;
    };
    struct NoteIndex {
        QList<Pack> packs;
        QList<NoteVersion> versions;
    };

private:
    using PathMap = QHash<QByteArray, QByteArray>; // relative path bytes -> note id

    QDateTime now() const;
    bool inStore(const QString &path) const;
    QByteArray relativeKey(const QString &path) const;
    QString noteFolder(const QByteArray &id) const;
    void runInBackground(std::function<void()> job);
    void keepInBackground(const QString &path, const QByteArray &content, const QByteArray &next,
                          const QDateTime &time, bool unsaved);

    // The rest is called with m_lock held.
    bool loadPaths(PathMap *map, QString *error) const;
    bool savePaths(const PathMap &map, QString *error) const;
    bool loadNote(const QByteArray &id, NoteIndex *index, QString *error) const;
    bool saveNote(const QByteArray &id, const NoteIndex &index, QString *error) const;
    bool readVersionLocked(const QByteArray &id, const NoteIndex &index, int number,
                           QByteArray *content, QString *error) const;
    bool keepLocked(const QString &path, const QByteArray &content, const QByteArray &next,
                    const QDateTime &time, bool unsaved, QString *error);
    bool dropVersions(const QByteArray &id, NoteIndex *index, QList<qsizetype> dropped,
                      QString *error);
    void pruneLocked();
    qint64 sizeLimit();

    QString m_program;
    QString m_folder;
    std::function<QDateTime()> m_clock;
    qint64 m_limit = 0;
    qint64 m_automaticLimit = -1; // worked out once, from the store's size
    qint64 m_sizeEstimate = -1;   // what the history took at the last count, plus what came
    QMutex m_lock;
    QThreadPool m_pool;
    // The newest content written to a pack, the base of the next difference.
    struct Tail {
        QByteArray id;
        QString pack;
        QByteArray hash;
        QByteArray content;
    } m_tail;
};
