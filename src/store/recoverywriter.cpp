#include "store/recoverywriter.h"

#include "platform/atomicfile.h"
#include "platform/nativepath.h"
#include "store/contenthash.h"
#include "store/documentmirror.h"
#include "store/paths.h"
#include "store/recoveryjournal.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFont>
#include <QSemaphore>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

void CopySchedule::edited(qint64 nowMs) {
    if (!m_pending)
        m_firstEditMs = nowMs;
    m_pending = true;
    m_lastEditMs = nowMs;
}

qint64 CopySchedule::dueAt() const {
    return std::min(m_lastEditMs + kPauseMs, longestDueAt());
}

qint64 CopySchedule::longestDueAt() const {
    return m_firstEditMs + kLongestMs;
}

// The copy thread's side: the mirror of the editor's document, the journal of its edits and
// the writes. Each call is queued, so they run in the order the interface thread asked for them.
class RecoveryWorker : public QObject {
public:
    // How a write ended, told to the interface thread: written (the content file's path), or
    // not, with the reason.
    using Report = std::function<void(bool written, const QString &path, const QString &reason)>;
    explicit RecoveryWorker(Report report) : m_report(std::move(report)) {}
    ~RecoveryWorker() override { closeJournal(); }

    // Takes a new document's content as the editor read it; `mirror` false: no mirror is kept.
    // The reading stops as soon as `loads` moves past `load`: another document was loaded,
    // or the writer is going away.
    void reset(const QString &path, const QByteArray &content, bool mirror,
               const std::atomic<quint64> &loads, quint64 load, const QByteArray &noteHash) {
        delete m_mirror;
        m_mirror = nullptr;
        m_ok = false;
        closeJournal();
        m_info = RecoveryCopyInfo();
        forgetBase();
        m_note.clear();
        if (!mirror)
            return;
        m_mirror = new QTextDocument(this);
        m_mirror->setUndoRedoEnabled(false);
        DocumentFileState state;
        m_ok = content.isEmpty() ||
               ReadDocumentContent(path, content, m_mirror, &state, nullptr,
                                   [&loads, load](qint64, qint64) { return loads == load; });
        if (m_ok) {
            m_note = content;
            m_noteHash = noteHash;
            setBase(JournalBase::Kind::Note, noteHash, content.size());
        }
    }

    // The note's file now holds what the mirror holds (every edit undone, or it was saved):
    // the edits from here on start from it. Only the content read is at hand to keep as the
    // journal's start; after a save, the first edit gets a whole copy instead.
    void noteIsMirror(const QByteArray &noteHash) {
        if (!m_ok || m_fd >= 0)
            return;
        if (noteHash == m_noteHash)
            setBase(JournalBase::Kind::Note, noteHash, m_note.size());
        else
            forgetBase();
    }

    // False when the mirror no longer matches the document (or never did).
    bool apply(const DocumentPatch &patch, const QDateTime &time) {
        if (!m_ok)
            return false;
        m_ok = ApplyPatch(m_mirror, patch);
        if (!m_ok) {
            delete m_mirror;
            m_mirror = nullptr;
            closeJournal();
            forgetBase();
            return false;
        }
        if (!m_baseKnown)
            return true;
        const QByteArray record = JournalRecordFor(m_mirror, patch, time, &m_imagesWritten);
        if (m_fd < 0) {
            // No copy is kept yet: the edits wait for one, as long as they are few.
            m_pending.append(record);
            m_pendingBytes += record.size();
            if (m_pendingBytes > kPendingLimit)
                forgetBase();
            return true;
        }
        append(record);
        // A journal larger than the copy it starts from is replaced by a new copy.
        if (m_fd >= 0 && m_journalBytes > std::max(m_baseBytes, kJournalFloor))
            writeFromMirror(m_info);
        return true;
    }

    // Begins the copy `info` names: its description and a journal of the edits since the
    // note's file, or, when the mirror is no longer the note, a whole copy.
    void startCopy(const RecoveryCopyInfo &info, const QString &font) {
        m_info = info;
        m_font = font;
        if (!m_ok)
            return;
        if (!m_baseKnown || m_base.kind != JournalBase::Kind::Note) {
            writeFromMirror(info);
            return;
        }
        QString reason;
        QByteArray journal = JournalHeaderRecord(m_base);
        for (const QByteArray &record : std::as_const(m_pending))
            journal += record;
        if (!WriteRecoveryCopyInfo(info, &reason)) {
            m_report(false, QString(), reason);
            return;
        }
        // The note as it was read: another program changing the note meanwhile leaves it.
        if (!WriteFileAtomically(RecoveryJournalBasePath(info.id), m_note, &reason) ||
            !startJournal(info.id, journal, &reason)) {
            m_report(false, QString(), reason);
            return;
        }
        m_pending.clear();
        m_pendingBytes = 0;
    }

    // A whole copy: from the mirror, or from `bytes` when they were made already (the mirror
    // cannot carry the document). Without `always`, only when the journal has grown enough
    // to be worth it. Without a mirror to write from (it was just lost) nothing is written:
    // the interface thread writes the copy again.
    void write(const RecoveryCopyInfo &info, const QString &font, const QByteArray &bytes,
               bool fromMirror, bool always) {
        m_font = font;
        if (fromMirror) {
            if (!m_ok)
                return;
            if (!always && m_fd >= 0 && m_journalBytes * kWorthDivisor < m_baseBytes)
                return;
            writeFromMirror(info);
            return;
        }
        // The content file alone holds the document from now on.
        closeJournal();
        forgetBase();
        m_info = info;
        QString reason;
        if (!WriteRecoveryCopyFiles(info, bytes, &reason)) {
            m_report(false, QString(), reason);
            return;
        }
        ::unlink(NativePath(RecoveryJournalPath(info.id)).constData());
        ::unlink(NativePath(RecoveryJournalBasePath(info.id)).constData());
        m_report(true, RecoveryContentPath(info.id, info.notePath), QString());
    }

    // What the journal holds goes to the disk.
    void sync() {
        if (m_fd >= 0 && m_dirty)
            ::fdatasync(m_fd);
        m_dirty = false;
    }

    void remove(const QString &id) {
        closeJournal();
        RemoveRecoveryCopyFiles(id);
        m_info = RecoveryCopyInfo();
        // The edits since the base were in the journal just removed.
        forgetBase();
    }

private:
    // A journal worth a whole copy of this size holds at least a part this large of it.
    static constexpr qint64 kWorthDivisor = 16;
    // A journal never needs replacing below this size, however small its copy.
    static constexpr qint64 kJournalFloor = 64 * 1024;
    // The edits kept in memory while no copy is wanted (the save toggle released).
    static constexpr qint64 kPendingLimit = 8 * 1024 * 1024;

    void setBase(JournalBase::Kind kind, const QByteArray &hash, qint64 bytes) {
        m_base = {kind, hash, FingerprintOf(m_mirror)};
        m_baseBytes = bytes;
        m_baseKnown = true;
        m_pending.clear();
        m_pendingBytes = 0;
        m_imagesWritten.clear();
    }

    void forgetBase() {
        m_baseKnown = false;
        m_pending.clear();
        m_pendingBytes = 0;
        m_imagesWritten.clear();
    }

    void writeFromMirror(const RecoveryCopyInfo &info) {
        QString why;
        QFont defaultFont;
        defaultFont.fromString(m_font);
        m_mirror->setDefaultFont(defaultFont);
        DocumentFileState form;
        form.encoding = info.encoding;
        form.bom = info.bom;
        form.lineEnding = info.lineEnding;
        const QByteArray content = DocumentFileBytes(m_mirror, DocumentKindOf(info.notePath), form);
        closeJournal();
        m_info = info;
        if (WriteRecoveryCopyFiles(info, content, &why) &&
            startJournalAfterCopy(info, content, &why))
            m_report(true, RecoveryContentPath(info.id, info.notePath), QString());
        else
            m_report(false, QString(), why);
    }

    // The copy holds every edit so far: the journal starts again from it. Until the new
    // journal has its name, the one before stays, and is passed over (it starts from another
    // content).
    bool startJournalAfterCopy(const RecoveryCopyInfo &info, const QByteArray &content,
                               QString *reason) {
        setBase(JournalBase::Kind::Copy, ContentHash(content), content.size());
        if (!startJournal(info.id, JournalHeaderRecord(m_base), reason)) {
            forgetBase();
            return false;
        }
        ::unlink(NativePath(RecoveryJournalBasePath(info.id)).constData());
        return true;
    }

    bool startJournal(const QString &id, const QByteArray &bytes, QString *reason) {
        closeJournal();
        const QString path = RecoveryJournalPath(id);
        if (!WriteFileAtomically(path, bytes, reason))
            return false;
        m_fd = ::open(NativePath(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (m_fd < 0) {
            *reason = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        m_journalBytes = bytes.size();
        return true;
    }

    void append(const QByteArray &record) {
        const char *data = record.constData();
        qsizetype left = record.size();
        while (left > 0) {
            const ssize_t written = ::write(m_fd, data, size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                // A part of a record ends the journal where it is: the next whole copy starts
                // a new one.
                const QString reason = QString::fromLocal8Bit(std::strerror(errno));
                closeJournal();
                forgetBase();
                m_report(false, QString(), reason);
                return;
            }
            data += written;
            left -= written;
        }
        m_journalBytes += record.size();
        m_dirty = true;
    }

    void closeJournal() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_journalBytes = 0;
        m_dirty = false;
    }

    Report m_report;
    QTextDocument *m_mirror = nullptr;
    bool m_ok = false;
    RecoveryCopyInfo m_info; // the copy kept (empty id: none)
    QString m_font;          // the editor's default font, for copies made from the mirror
    // What the edits of the journal start from: known while the mirror is what a file holds
    // (the note, or the copy's content) with the edits since kept.
    bool m_baseKnown = false;
    JournalBase m_base;
    qint64 m_baseBytes = 0;
    QList<QByteArray> m_pending; // edits since the base while no journal is open
    qint64 m_pendingBytes = 0;
    QSet<QString> m_imagesWritten;
    QByteArray m_note; // the note's content as read, and its hash
    QByteArray m_noteHash;
    int m_fd = -1; // the journal, open for appending
    qint64 m_journalBytes = 0;
    bool m_dirty = false; // written since the last sync
};

namespace {

constexpr int kCopyThreadNice = 10;

RecoveryWriter::Clock realClock(QTimer *timer) {
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    return {[elapsed] { return elapsed->elapsed(); }, [] { return QDateTime::currentDateTime(); },
            [timer](qint64 delayMs) { timer->start(int(std::clamp<qint64>(delayMs, 0, 60000))); }};
}

} // namespace

RecoveryWriter::RecoveryWriter(QTextDocument *doc, QObject *parent)
    : RecoveryWriter(doc, Clock(), parent) {
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &RecoveryWriter::tick);
    m_clock = realClock(m_timer);
}

RecoveryWriter::RecoveryWriter(QTextDocument *doc, Clock clock, QObject *parent)
    : QObject(parent), m_doc(doc), m_clock(std::move(clock)) {
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("recovery copies"));
    QPointer<RecoveryWriter> self(this);
    m_worker = new RecoveryWorker([self](bool written, const QString &path, const QString &reason) {
        QMetaObject::invokeMethod(self, [self, written, path, reason] {
            if (!self)
                return;
            if (written)
                emit self->copyWritten(path);
            else
                emit self->copyFailed(reason);
        });
    });
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // The copy must never take the processor from typing: the thread runs at a lower
    // scheduling weight (Qt's priorities do not change it for normal threads on Linux).
    connect(
        m_thread, &QThread::started, m_thread,
        [] { ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), kCopyThreadNice); },
        Qt::DirectConnection);
    m_thread->start();

    follow(doc);
}

void RecoveryWriter::follow(QTextDocument *doc) {
    m_doc = doc;
    // A document reports its changes only once it has a layout (an editor's always has).
    doc->documentLayout();
    m_followed = {
        connect(doc, &QTextDocument::contentsChange, this, &RecoveryWriter::onContentsChange),
        connect(doc, &QTextDocument::modificationChanged, this,
                &RecoveryWriter::onModificationChanged)};
}

void RecoveryWriter::setDocument(QTextDocument *doc) {
    if (doc == m_doc)
        return;
    // The connections, not the old document: it may be gone already.
    for (const QMetaObject::Connection &c : m_followed)
        disconnect(c);
    follow(doc);
}

RecoveryWriter::~RecoveryWriter() {
    ++*m_loads; // a mirror still being built is not wanted
    waitForIdle();
    m_thread->quit();
    m_thread->wait();
}

void RecoveryWriter::waitForIdle() {
    QSemaphore done;
    QMetaObject::invokeMethod(
        m_worker, [&done] { done.release(); }, Qt::QueuedConnection);
    done.acquire();
}

bool RecoveryWriter::wantsCopy() const {
    return m_enabled && m_tracking && m_state.loaded && !m_state.path.isEmpty() &&
           !LastPathPart(m_state.path).startsWith(QLatin1Char('.')) && m_doc->isModified();
}

void RecoveryWriter::documentLoading() {
    removeCopy();
    m_tracking = false;
    // The mirror of the document before, if still being built, is not wanted any more.
    ++*m_loads;
}

void RecoveryWriter::documentLoaded(const DocumentFileState &state, const QByteArray &content) {
    m_state = state;
    // A document that was not loaded is never copied: no mirror is built for it.
    m_mirroring = state.loaded && CanMirror(m_doc);
    RecoveryWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker, path = state.path, content = m_mirroring ? content : QByteArray(),
         mirror = m_mirroring, loads = m_loads, load = m_loads->load(),
         hash = state.contentHash] { worker->reset(path, content, mirror, *loads, load, hash); },
        Qt::QueuedConnection);
    m_tracking = true;
}

void RecoveryWriter::fileStateChanged(const DocumentFileState &state) {
    const bool moved = state.path != m_state.path;
    m_state = state;
    // Written: the edits from here on start from the file.
    if (!m_doc->isModified())
        noteIsMirror();
    // A copy that names the old path would be offered for a note that is not there.
    if (moved && !m_copyId.isEmpty())
        writeNow();
}

void RecoveryWriter::noteIsMirror() {
    if (!m_mirroring)
        return;
    RecoveryWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, hash = m_state.contentHash] { worker->noteIsMirror(hash); },
        Qt::QueuedConnection);
}

void RecoveryWriter::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled)
        removeCopy();
    else if (wantsCopy())
        edited();
}

void RecoveryWriter::onContentsChange(int from, int removed, int added) {
    if (!m_tracking)
        return;
    if (m_mirroring && !CanMirror(m_doc))
        mirrorLost();
    if (m_mirroring) {
        RecoveryWorker *worker = m_worker;
        QPointer<RecoveryWriter> self(this);
        QMetaObject::invokeMethod(
            worker,
            [worker, self, patch = TakePatch(m_doc, from, removed, added), time = m_clock.now()] {
                if (!worker->apply(patch, time) && self)
                    QMetaObject::invokeMethod(self, [self] { self->mirrorLost(); });
            },
            Qt::QueuedConnection);
        if (!m_copyId.isEmpty())
            m_syncPending = true;
    }
    if (wantsCopy())
        edited();
}

void RecoveryWriter::onModificationChanged(bool modified) {
    if (!modified) {
        removeCopy();
        // Every edit undone (or saved): the document is its file again.
        noteIsMirror();
    } else if (wantsCopy()) {
        edited();
    }
}

void RecoveryWriter::edited() {
    // A mirrored document's copy begins with its first edit, as a journal of the edits on
    // the note's file; a whole copy follows at the first pause.
    if (m_copyId.isEmpty() && m_mirroring) {
        m_copyId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_wholeCopyWritten = false;
        RecoveryWorker *worker = m_worker;
        QMetaObject::invokeMethod(
            worker,
            [worker, info = copyInfo(), font = m_doc->defaultFont().toString()] {
                worker->startCopy(info, font);
            },
            Qt::QueuedConnection);
        m_syncPending = true;
    }
    m_schedule.edited(m_clock.elapsedMs());
    wake();
}

bool RecoveryWriter::journalled() const {
    return m_mirroring && m_wholeCopyWritten && !m_copyId.isEmpty();
}

qint64 RecoveryWriter::wholeCopyDueAt() const {
    // With a journal, a pause needs no whole copy: only its age does.
    return journalled() ? m_schedule.longestDueAt() : m_schedule.dueAt();
}

void RecoveryWriter::wake() {
    qint64 due = -1;
    if (m_schedule.pending())
        due = wholeCopyDueAt();
    if (m_syncPending && !m_copyId.isEmpty()) {
        const qint64 syncAt = m_lastSyncMs + kSyncMs;
        due = due < 0 ? syncAt : std::min(due, syncAt);
    }
    if (due >= 0)
        m_clock.wakeAfter(std::max<qint64>(0, due - m_clock.elapsedMs()));
}

void RecoveryWriter::tick() {
    const qint64 now = m_clock.elapsedMs();
    if (m_syncPending && !m_copyId.isEmpty() && now >= m_lastSyncMs + kSyncMs) {
        m_syncPending = false;
        m_lastSyncMs = now;
        RecoveryWorker *worker = m_worker;
        QMetaObject::invokeMethod(
            worker, [worker] { worker->sync(); }, Qt::QueuedConnection);
    }
    // A mirrored document's copy is rewritten only when its journal has grown enough to be
    // worth it; a copy made here is always written.
    if (m_schedule.pending() && now >= wholeCopyDueAt())
        writeCopy(!m_mirroring);
    wake();
}

void RecoveryWriter::mirrorLost() {
    if (!m_mirroring)
        return;
    // From now on the document is turned into bytes here; a copy the mirror could not write
    // is written that way at once.
    m_mirroring = false;
    RecoveryWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker, loads = m_loads] {
            worker->reset(QString(), QByteArray(), false, *loads, 0, QByteArray());
        },
        Qt::QueuedConnection);
    if (!m_copyId.isEmpty() && wantsCopy())
        writeNow();
}

RecoveryCopyInfo RecoveryWriter::copyInfo() const {
    RecoveryCopyInfo info;
    info.id = m_copyId;
    info.notePath = m_state.path;
    info.encoding = m_state.encoding;
    info.bom = m_state.bom;
    info.lineEnding = m_state.lineEnding;
    info.baseHash = m_state.contentHash;
    info.time = m_clock.now();
    return info;
}

void RecoveryWriter::writeNow() {
    writeCopy(true);
}

void RecoveryWriter::writeCopy(bool always) {
    m_schedule.clear();
    if (!wantsCopy())
        return;
    if (m_copyId.isEmpty())
        m_copyId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const RecoveryCopyInfo info = copyInfo();
    const bool fromMirror = m_mirroring;
    m_wholeCopyWritten = true;
    const QByteArray bytes =
        fromMirror ? QByteArray() : DocumentFileBytes(m_doc, DocumentKindOf(m_state.path), m_state);
    RecoveryWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker, info, font = m_doc->defaultFont().toString(), bytes, fromMirror, always] {
            worker->write(info, font, bytes, fromMirror, always);
        },
        Qt::QueuedConnection);
}

void RecoveryWriter::removeCopy() {
    m_schedule.clear();
    m_syncPending = false;
    if (m_copyId.isEmpty())
        return;
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, id = m_copyId] { worker->remove(id); }, Qt::QueuedConnection);
    m_copyId.clear();
    m_wholeCopyWritten = false;
}
