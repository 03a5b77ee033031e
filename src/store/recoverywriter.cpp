#include "store/recoverywriter.h"

#include "store/documentmirror.h"
#include "store/paths.h"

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
    return std::min(m_lastEditMs + kPauseMs, m_firstEditMs + kLongestMs);
}

// The copy thread's side: the mirror of the editor's document and the writes. Each call is
// queued, so they run in the order the interface thread asked for them.
class RecoveryWorker : public QObject {
public:
    // Takes a new document's content as the editor read it; `mirror` false: no mirror is kept.
    // The reading stops as soon as `loads` moves past `load`: another document was loaded,
    // or the writer is going away.
    void reset(const QString &path, const QByteArray &content, bool mirror,
               const std::atomic<quint64> &loads, quint64 load) {
        delete m_mirror;
        m_mirror = nullptr;
        m_ok = false;
        if (!mirror)
            return;
        m_mirror = new QTextDocument(this);
        m_mirror->setUndoRedoEnabled(false);
        DocumentFileState state;
        m_ok = content.isEmpty() ||
               ReadDocumentContent(path, content, m_mirror, &state, nullptr,
                                   [&loads, load](qint64, qint64) { return loads == load; });
    }

    // False when the mirror no longer matches the document (or never did).
    bool apply(const DocumentPatch &patch) {
        if (!m_ok)
            return false;
        m_ok = ApplyPatch(m_mirror, patch);
        if (!m_ok) {
            delete m_mirror;
            m_mirror = nullptr;
        }
        return m_ok;
    }

    // The copy from the mirror, or from `bytes` when they were made already. False with an
    // empty reason when there is no mirror to write from.
    bool write(const RecoveryCopyInfo &info, const QFont &defaultFont, const QByteArray &bytes,
               bool fromMirror, QString *reason) {
        QByteArray content = bytes;
        if (fromMirror) {
            if (!m_ok)
                return false;
            m_mirror->setDefaultFont(defaultFont);
            DocumentFileState form;
            form.encoding = info.encoding;
            form.bom = info.bom;
            form.lineEnding = info.lineEnding;
            content = DocumentFileBytes(m_mirror, DocumentKindOf(info.notePath), form);
        }
        return WriteRecoveryCopyFiles(info, content, reason);
    }

private:
    QTextDocument *m_mirror = nullptr;
    bool m_ok = false;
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
    m_worker = new RecoveryWorker;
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
         mirror = m_mirroring, loads = m_loads,
         load = m_loads->load()] { worker->reset(path, content, mirror, *loads, load); },
        Qt::QueuedConnection);
    m_tracking = true;
}

void RecoveryWriter::fileStateChanged(const DocumentFileState &state) {
    const bool moved = state.path != m_state.path;
    m_state = state;
    // A copy that names the old path would be offered for a note that is not there.
    if (moved && !m_copyId.isEmpty())
        writeNow();
}

void RecoveryWriter::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled)
        removeCopy();
    else if (wantsCopy())
        schedule();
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
            [worker, self, patch = TakePatch(m_doc, from, removed, added)] {
                if (!worker->apply(patch) && self)
                    QMetaObject::invokeMethod(self, [self] { self->mirrorLost(); });
            },
            Qt::QueuedConnection);
    }
    if (wantsCopy())
        schedule();
}

void RecoveryWriter::onModificationChanged(bool modified) {
    if (!modified)
        removeCopy();
    else if (wantsCopy())
        schedule();
}

void RecoveryWriter::schedule() {
    const qint64 now = m_clock.elapsedMs();
    m_schedule.edited(now);
    m_clock.wakeAfter(std::max<qint64>(0, m_schedule.dueAt() - now));
}

void RecoveryWriter::tick() {
    if (!m_schedule.pending())
        return;
    const qint64 now = m_clock.elapsedMs();
    if (!m_schedule.isDue(now)) {
        m_clock.wakeAfter(m_schedule.dueAt() - now);
        return;
    }
    writeNow();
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
        [worker, loads = m_loads] { worker->reset(QString(), QByteArray(), false, *loads, 0); },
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
    m_schedule.clear();
    if (!wantsCopy())
        return;
    if (m_copyId.isEmpty())
        m_copyId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const RecoveryCopyInfo info = copyInfo();
    const bool fromMirror = m_mirroring;
    const QByteArray bytes =
        fromMirror ? QByteArray() : DocumentFileBytes(m_doc, DocumentKindOf(m_state.path), m_state);
    RecoveryWorker *worker = m_worker;
    QPointer<RecoveryWriter> self(this);
    QMetaObject::invokeMethod(
        worker,
        [worker, self, info, font = m_doc->defaultFont().toString(), bytes, fromMirror] {
            // A font of the copy thread's own: a shared one keeps caches both threads would fill.
            QFont defaultFont;
            defaultFont.fromString(font);
            QString reason;
            const bool written = worker->write(info, defaultFont, bytes, fromMirror, &reason);
            // Without a mirror (it was just lost) the interface thread writes the copy again.
            if (!written && reason.isEmpty())
                return;
            const QString path = RecoveryContentPath(info.id, info.notePath);
            QMetaObject::invokeMethod(self, [self, written, path, reason] {
                if (!self)
                    return;
                if (written)
                    emit self->copyWritten(path);
                else
                    emit self->copyFailed(reason);
            });
        },
        Qt::QueuedConnection);
}

void RecoveryWriter::removeCopy() {
    m_schedule.clear();
    if (m_copyId.isEmpty())
        return;
    QMetaObject::invokeMethod(
        m_worker, [id = m_copyId] { RemoveRecoveryCopyFiles(id); }, Qt::QueuedConnection);
    m_copyId.clear();
}
