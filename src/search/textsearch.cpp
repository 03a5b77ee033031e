#include "search/textsearch.h"

#include "platform/folderwalk.h"
#include "platform/nativepath.h"
#include "platform/readfully.h"
#include "search/notetext.h"
#include "store/textcodec.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

struct TextSearch::Run {
    int number = 0;
    QByteArray root; // the searched folder's bytes, ending with "/"
    TextMatcher matcher;
    std::atomic<bool> cancelled{false};

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QByteArray> folders; // waiting to be read, relative to the root
    int busy = 0;                   // folders being read
    std::set<std::pair<dev_t, ino_t>> seen;

    std::atomic<qint64> notesRead{0};
    std::atomic<int> workersLeft{0};
    std::atomic<bool> anyDelivered{false};
    std::atomic<qint64> lastProgress{0};
    QElapsedTimer clock;
};

namespace {

// Batches go out at least this often while a search runs, in milliseconds.
constexpr qint64 kBatchInterval = 50;
constexpr qint64 kProgressInterval = 100;

// The bytes of one note file, at most what its size said when it was opened. False for a
// file that cannot be read or is no text.
bool readNote(int folder, const char *name, std::vector<char> &buffer, qsizetype *size) {
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        const qsizetype total = qsizetype(info.st_size);
        if (buffer.size() < size_t(total))
            buffer.resize(size_t(total));
        // The start tells a picture or an archive from a note before the rest is read.
        const qsizetype head = std::min(total, kBinaryCheckLength);
        qsizetype got = 0;
        ok = ReadFully(fd, buffer.data(), head, &got);
        if (ok && NoteContentOf(QByteArrayView(buffer.data(), got)) == NoteContent::Binary)
            ok = false;
        qsizetype rest = 0;
        if (ok && got == head && total > head)
            ok = ReadFully(fd, buffer.data() + head, total - head, &rest);
        *size = got + rest;
    }
    ::close(fd);
    return ok;
}

} // namespace

TextSearch::TextSearch(QObject *parent) : QObject(parent) {
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

TextSearch::~TextSearch() {
    cancel();
    m_pool.waitForDone();
}

void TextSearch::setWorkerCount(int count) {
    m_pool.setMaxThreadCount(std::max(1, count));
}

bool TextSearch::isRunning() const {
    return m_run != nullptr;
}

void TextSearch::cancel() {
    if (!m_run)
        return;
    {
        const std::lock_guard lock(m_run->mutex);
        m_run->cancelled = true;
    }
    m_run->wake.notify_all();
    m_run.reset();
}

int TextSearch::start(const QString &folder, const QString &query, SearchOptions options) {
    cancel();
    auto run = std::make_shared<Run>();
    run->number = ++m_lastSearch;
    run->root = NativePath(folder);
    if (!run->root.endsWith('/'))
        run->root += '/';
    run->matcher = TextMatcher(query, options);
    run->clock.start();
    m_run = run;
    if (run->matcher.isEmpty()) {
        // Nothing to look for: the search ends at once, with nothing found.
        QMetaObject::invokeMethod(
            this,
            [this, run] {
                if (m_run == run) {
                    m_run.reset();
                    emit finished(run->number, 0);
                }
            },
            Qt::QueuedConnection);
        return run->number;
    }
    run->folders.push_back(QByteArray());
    const int workers = m_pool.maxThreadCount();
    run->workersLeft = workers;
    for (int i = 0; i < workers; ++i)
        m_pool.start([this, run] { runWorker(run); });
    return run->number;
}

void TextSearch::deliver(int search, const QList<NoteMatches> &notes) {
    if (m_run && m_run->number == search)
        emit matchesFound(search, notes);
}

void TextSearch::runWorker(const std::shared_ptr<Run> &run) {
    Run &r = *run;
    std::vector<char> buffer;
    QString text;
    QString folded;
    QList<NoteMatches> batch;
    QElapsedTimer sinceBatch;
    sinceBatch.start();
    const auto sendBatch = [&] {
        if (batch.isEmpty())
            return;
        QMetaObject::invokeMethod(
            this, [this, n = r.number, notes = std::move(batch)] { deliver(n, notes); },
            Qt::QueuedConnection);
        batch = {};
        sinceBatch.restart();
    };
    const auto reportProgress = [&] {
        const qint64 now = r.clock.elapsed();
        qint64 last = r.lastProgress;
        if (now - last < kProgressInterval || !r.lastProgress.compare_exchange_strong(last, now))
            return;
        QMetaObject::invokeMethod(
            this,
            [this, n = r.number, read = r.notesRead.load()] {
                if (m_run && m_run->number == n)
                    emit progress(n, read);
            },
            Qt::QueuedConnection);
    };

    for (;;) {
        QByteArray relative;
        {
            std::unique_lock lock(r.mutex);
            r.wake.wait(lock, [&] { return r.cancelled || !r.folders.empty() || r.busy == 0; });
            if (r.cancelled || r.folders.empty())
                break;
            relative = std::move(r.folders.front());
            r.folders.pop_front();
            ++r.busy;
        }
        const int fd = ::open((r.root + relative).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        struct stat info {};
        bool fresh = fd >= 0 && ::fstat(fd, &info) == 0;
        if (fresh) {
            const std::lock_guard lock(r.mutex);
            fresh = r.seen.insert({info.st_dev, info.st_ino}).second;
        }
        const int listing = fresh ? ::dup(fd) : -1;
        DIR *dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (listing >= 0 && !dir)
            ::close(listing);
        std::vector<QByteArray> subfolders;
        std::vector<std::string> notes;
        // As the tree shows it: hidden names left out, a link taken for what it leads to.
        ListOpenFolder(dir, {HiddenNames::Skip, Links::Follow}, [&](const FolderEntry &entry) {
            if (entry.isFolder())
                subfolders.push_back(
                    relative + QByteArray(entry.name().data(), qsizetype(entry.name().size())) +
                    '/');
            else if (entry.isFile())
                notes.emplace_back(entry.name());
            return true;
        });
        if (!subfolders.empty()) {
            {
                const std::lock_guard lock(r.mutex);
                for (QByteArray &s : subfolders)
                    r.folders.push_back(std::move(s));
            }
            r.wake.notify_all();
        }
        for (const std::string &name : notes) {
            if (r.cancelled)
                break;
            qsizetype size = 0;
            if (!readNote(fd, name.c_str(), buffer, &size))
                continue;
            ++r.notesRead;
            if (!NoteText(QByteArrayView(buffer.data(), size), text))
                continue;
            r.matcher.fold(text, folded);
            if (r.matcher.find(text, folded) >= 0) {
                batch.append(
                    {PathFromNative(relative + QByteArray(name.data(), qsizetype(name.size()))),
                     r.matcher.lineMatches(text, kLinesPerNote)});
                if (!r.anyDelivered.exchange(true))
                    sendBatch(); // the first result is shown at once
            }
            if (sinceBatch.elapsed() >= kBatchInterval)
                sendBatch();
            reportProgress();
        }
        if (fd >= 0)
            ::close(fd);
        {
            const std::lock_guard lock(r.mutex);
            --r.busy;
        }
        r.wake.notify_all();
    }
    if (!r.cancelled)
        sendBatch();
    if (--r.workersLeft == 0 && !r.cancelled) {
        QMetaObject::invokeMethod(
            this,
            [this, run] {
                if (m_run == run) {
                    m_run.reset();
                    emit finished(run->number, run->notesRead);
                }
            },
            Qt::QueuedConnection);
    }
}

QList<NoteMatches> SearchNotesNow(const QString &folder, const QString &query,
                                  SearchOptions options) {
    QList<NoteMatches> found;
    TextSearch search;
    QEventLoop loop;
    QObject::connect(&search, &TextSearch::matchesFound,
                     [&](int, const QList<NoteMatches> &notes) { found.append(notes); });
    QObject::connect(&search, &TextSearch::finished, &loop, &QEventLoop::quit);
    search.start(folder, query, options);
    loop.exec();
    std::sort(found.begin(), found.end(),
              [](const NoteMatches &a, const NoteMatches &b) { return a.path < b.path; });
    return found;
}
