#pragma once

#include "store/documentio.h"
#include "store/recoverycopies.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QTextDocument;
class QThread;
class QTimer;
class RecoveryWorker;

// When a crash copy is due: a short pause after the last edit, and at the latest a fixed time
// after the first edit it does not hold yet, so continuous typing is still copied. Times are
// milliseconds of a monotonic clock.
class CopySchedule {
public:
    static constexpr qint64 kPauseMs = 2000;
    static constexpr qint64 kLongestMs = 30000;

    void edited(qint64 nowMs);
    bool pending() const { return m_pending; }
    // When the copy is due; only meaningful while pending.
    qint64 dueAt() const;
    // When it is due however the typing goes on: the fixed time after the first edit.
    qint64 longestDueAt() const;
    bool isDue(qint64 nowMs) const { return m_pending && nowMs >= dueAt(); }
    // The copy was written, or is no longer wanted.
    void clear() { m_pending = false; }

private:
    bool m_pending = false;
    qint64 m_firstEditMs = 0;
    qint64 m_lastEditMs = 0;
};

// Keeps the crash copy of the editor's document while it has unsaved edits. The document is
// mirrored on a thread of its own, change by change, so a copy costs the interface thread only
// the paragraphs each edit touched, however large the note; the copy is made and written
// there. A document the mirror cannot carry (one with a table) is turned into bytes here and
// written there.
//
// Between whole copies, each change of a mirrored document goes to the copy's journal as it
// is made, and the journal is synced to the disk at most every 2 s: a crash loses only the
// edits of the last moments. Until the first whole copy the journal starts from the note's
// content as it was read (kept beside it). A whole copy is due at the first pause in typing
// or 30 s after the first edit it lacks, and once one exists only 30 s after that edit; it is
// written when the journal has grown to a sixteenth of the copy (a large note is not
// rewritten for a few words), or at once when the journal outgrows it, and each starts the
// journal afresh. writeNow() always writes one.
//
// The copy exists while the document is modified, its edits are kept (the save toggle is
// pressed) and its content came from its file; it is removed when any of that ends: a save,
// a reload, another document, the toggle released, every edit undone.
class RecoveryWriter : public QObject {
    Q_OBJECT

public:
    // Time, injected for tests: a monotonic clock in milliseconds, the time written on a
    // copy, and a wake-up call asked for after a delay (the writer then calls tick()).
    struct Clock {
        std::function<qint64()> elapsedMs;
        std::function<QDateTime()> now;
        std::function<void(qint64 delayMs)> wakeAfter;
    };

    // With the real clock and a timer.
    explicit RecoveryWriter(QTextDocument *doc, QObject *parent = nullptr);
    RecoveryWriter(QTextDocument *doc, Clock clock, QObject *parent = nullptr);
    // Finishes what the copy thread was asked to do.
    ~RecoveryWriter() override;

    // The editor is about to take another document's content: the old copy goes, and the
    // changes of the load itself are not mirrored.
    void documentLoading();
    // The editor took another document object (one read on another thread), perhaps
    // deleting the one before; call between documentLoading and documentLoaded.
    void setDocument(QTextDocument *doc);
    // The editor now holds `state.path`'s content, read from `content` (`state.loaded` false:
    // the file could not be read, and its empty editor is never copied).
    void documentLoaded(const DocumentFileState &state, const QByteArray &content);
    // The document's file changed under it: written, renamed, moved, its copy followed.
    void fileStateChanged(const DocumentFileState &state);

    // False while the user's edits are to be dropped: the copy is removed and none is made.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // Writes the copy when it is due (the wake-up calls this).
    void tick();
    // Writes a whole copy now when the document needs one.
    void writeNow();
    // Removes the copy, if any (the edits were saved, or dropped on purpose).
    void removeCopy();
    // Returns once the copy thread has done everything asked so far (tests, benchmarks).
    void waitForIdle();

    // The id of the copy this writer keeps; empty while it keeps none. Lists of copies to
    // offer leave it out.
    QString copyId() const { return m_copyId; }
    // True while the document is mirrored change by change.
    bool isMirroring() const { return m_mirroring; }

signals:
    // The copy went to disk, or could not (the reason).
    void copyWritten(const QString &contentPath);
    void copyFailed(const QString &reason);

private:
    void follow(QTextDocument *doc);
    void onContentsChange(int from, int removed, int added);
    void onModificationChanged(bool modified);
    bool wantsCopy() const;
    void edited();
    void noteIsMirror();
    bool journalled() const;
    qint64 wholeCopyDueAt() const;
    void wake();
    void writeCopy(bool always);
    void mirrorLost();
    RecoveryCopyInfo copyInfo() const;

    QTextDocument *m_doc;
    QList<QMetaObject::Connection> m_followed; // to m_doc's changes
    Clock m_clock;
    QTimer *m_timer = nullptr;
    QThread *m_thread = nullptr;
    RecoveryWorker *m_worker = nullptr; // lives on m_thread
    CopySchedule m_schedule;            // of the next whole copy
    static constexpr qint64 kSyncMs = 2000;
    bool m_syncPending = false; // the journal has edits not synced yet
    qint64 m_lastSyncMs = -kSyncMs;
    bool m_wholeCopyWritten = false; // the copy has a content file (or one is on its way)
    DocumentFileState m_state;
    bool m_enabled = true;
    bool m_tracking = false;  // changes are the user's edits, not a load
    bool m_mirroring = false; // the copy thread's mirror follows the document
    QString m_copyId;         // the copy on disk (or on its way there)
    // Counts the loads; the copy thread stops building the mirror of a document that is no
    // longer the latest.
    std::shared_ptr<std::atomic<quint64>> m_loads = std::make_shared<std::atomic<quint64>>(0);
};
