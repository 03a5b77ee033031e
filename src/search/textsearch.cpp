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
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <time.h>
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

    // The text cache, when the search uses one.
    std::shared_ptr<TextCache> cache;
    QByteArray cachedNeedle; // the query in the form the cache keeps texts in
    std::once_flag snapshotTaken;
    std::shared_ptr<const TextCache::Snapshot> snapshot;
    std::unique_ptr<std::atomic<quint8>[]> marks; // for each entry of the snapshot
    std::atomic<size_t> nextScanned{0};           // the first entry no worker has scanned yet
    size_t piecesLeft = 0;                        // pieces of the entries not yet scanned
    std::mutex updatesMutex;
    std::vector<TextCache::Update> updates; // notes read anew
};

namespace {

// Batches go out at least this often while a search runs, in milliseconds.
constexpr qint64 kBatchInterval = 50;
constexpr qint64 kProgressInterval = 100;

// What a search did with a cache entry.
constexpr quint8 kClaimed = 1; // its note is read and matched (once, by one worker)
constexpr quint8 kSeen = 2;    // its note was listed by the walk
constexpr quint8 kMayHold = 4; // its text holds the query as the cache folds it

// The entries a worker scans at a time.
constexpr size_t kScanPiece = 2048;

enum class NoteRead { Failed, NoText, Read };

// The bytes of one note file, at most what its size said when it was opened; `info` is the
// file's status from when it was opened. Failed for a file that cannot be read, NoText for
// one whose start shows it is no text.
NoteRead readNote(int folder, const char *name, std::vector<char> &buffer, qsizetype *size,
                  struct stat *info) {
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return NoteRead::Failed;
    NoteRead result = NoteRead::Failed;
    if (::fstat(fd, info) == 0 && S_ISREG(info->st_mode)) {
        const qsizetype total = qsizetype(info->st_size);
        if (buffer.size() < size_t(total))
            buffer.resize(size_t(total));
        // The start tells a picture or an archive from a note before the rest is read.
        const qsizetype head = std::min(total, kBinaryCheckLength);
        qsizetype got = 0;
        qsizetype rest = 0;
        if (ReadFully(fd, buffer.data(), head, &got)) {
            if (NoteContentOf(QByteArrayView(buffer.data(), got)) == NoteContent::Binary)
                result = NoteRead::NoText;
            else if (got < head || total == head ||
                     ReadFully(fd, buffer.data() + head, total - head, &rest))
                result = NoteRead::Read;
        }
        *size = got + rest;
    }
    ::close(fd);
    return result;
}

// The clock file times are taken from, in nanoseconds.
qint64 fileClockNs() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

TextSearch::TextSearch(QObject *parent) : QObject(parent) {
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

TextSearch::~TextSearch() {
    cancel();
    m_pool.waitForDone();
}

void TextSearch::setCache(std::shared_ptr<TextCache> cache) {
    m_cache = std::move(cache);
    m_cacheChosen = true;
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
    run->cache = m_cacheChosen ? m_cache : TextCache::forProgramFolder();
    if (run->cache)
        run->cachedNeedle = TextCache::foldedText(query);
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
    QByteArray path;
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
    // Reads a note and matches its text; a note holding a match joins the batch. With `learn`,
    // the cache keeps what was read.
    const auto searchNote = [&](int folder, const char *name, QByteArrayView relativePath,
                                bool learn) {
        qsizetype size = 0;
        struct stat info {};
        const qint64 readAt = learn ? fileClockNs() : 0;
        const NoteRead read = readNote(folder, name, buffer, &size, &info);
        if (read == NoteRead::Failed)
            return false;
        const bool isText =
            read == NoteRead::Read && NoteText(QByteArrayView(buffer.data(), size), text);
        const NoteIdentity identity = NoteIdentity::of(info);
        // A note changed in the clock's present tick may change again within it and keep
        // every time it shows: the cache keeps only what changed before the reading began.
        if (learn && identity.changedNs < readAt) {
            QByteArray notePath = r.root;
            notePath.append(relativePath);
            QByteArray kept = isText ? TextCache::foldedText(text) : QByteArray();
            const std::lock_guard lock(r.updatesMutex);
            r.updates.push_back({std::move(notePath), identity, std::move(kept), isText});
        }
        if (!isText)
            return false;
        r.matcher.fold(text, folded);
        if (r.matcher.find(text, folded) >= 0) {
            batch.append({PathFromNative(relativePath.toByteArray()),
                          r.matcher.lineMatches(text, kLinesPerNote)});
            if (!r.anyDelivered.exchange(true))
                sendBatch(); // the first result is shown at once
        }
        return true;
    };

    if (r.cache) {
        std::call_once(r.snapshotTaken, [&] {
            r.snapshot = r.cache->snapshot();
            r.marks = std::make_unique<std::atomic<quint8>[]>(r.snapshot->entries().size());
            r.piecesLeft = (r.snapshot->entries().size() + kScanPiece - 1) / kScanPiece;
        });
        // First the notes the cache says may match, wherever they lie in the walk: each is
        // taken when the cache knows it in its present version, so their results come
        // before the walk has checked every other note.
        const std::vector<TextCache::Entry> &entries = r.snapshot->entries();
        const QByteArray &needle = r.cachedNeedle;
        std::vector<size_t> candidates;
        for (size_t begin = 0; (begin = r.nextScanned.fetch_add(kScanPiece)) < entries.size();) {
            const size_t end = std::min(entries.size(), begin + kScanPiece);
            candidates.clear();
            // Texts that lie one after another (as read from the cache's file) are scanned at
            // once; a find across two texts only makes a note read that holds no match.
            for (size_t i = begin; i < end && !r.cancelled;) {
                size_t last = i;
                while (last + 1 < end && entries[last + 1].text.data() ==
                                             entries[last].text.data() + entries[last].text.size())
                    ++last;
                const char *from = entries[i].text.data();
                const char *const to = entries[last].text.data() + entries[last].text.size();
                size_t at = i;
                while (from && to - from >= needle.size()) {
                    const char *hit = static_cast<const char *>(::memmem(
                        from, size_t(to - from), needle.constData(), size_t(needle.size())));
                    if (!hit)
                        break;
                    while (entries[at].text.data() + entries[at].text.size() <= hit)
                        ++at;
                    candidates.push_back(at);
                    if (++at > last)
                        break;
                    from = entries[at].text.data();
                }
                i = last + 1;
            }
            for (const size_t i : candidates)
                r.marks[i].fetch_or(kMayHold);
            for (const size_t i : candidates) {
                const TextCache::Entry &entry = entries[i];
                if (r.cancelled || !entry.isText || !entry.path.startsWith(r.root))
                    continue;
                path = entry.path.toByteArray();
                struct stat info {};
                if (::stat(path.constData(), &info) != 0 ||
                    !(NoteIdentity::of(info) == entry.identity))
                    continue; // the walk reads it anew
                if (r.marks[i].fetch_or(kClaimed) & kClaimed)
                    continue;
                searchNote(AT_FDCWD, path.constData(), entry.path.sliced(r.root.size()), false);
            }
            if (sinceBatch.elapsed() >= kBatchInterval)
                sendBatch();
            const std::lock_guard lock(r.mutex);
            if (--r.piecesLeft == 0)
                r.wake.notify_all();
        }
        // The walk goes by what the scan found.
        std::unique_lock lock(r.mutex);
        r.wake.wait(lock, [&] { return r.cancelled || r.piecesLeft == 0; });
    }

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
        QByteArray relativePath;
        for (const std::string &name : notes) {
            if (r.cancelled)
                break;
            relativePath = relative;
            relativePath.append(name.data(), qsizetype(name.size()));
            bool learn = r.snapshot != nullptr;
            if (r.snapshot) {
                // A note the cache knows in its present version is matched from the cache;
                // only one that may match is read.
                struct stat note {};
                if (::fstatat(fd, name.c_str(), &note, 0) != 0 || !S_ISREG(note.st_mode))
                    continue;
                path = r.root;
                path += relativePath;
                const qsizetype i = r.snapshot->find(path);
                if (i >= 0) {
                    const TextCache::Entry &entry = r.snapshot->entries()[size_t(i)];
                    r.marks[i].fetch_or(kSeen);
                    const bool current = NoteIdentity::of(note) == entry.identity;
                    if (current && (!entry.isText || !(r.marks[i].load() & kMayHold))) {
                        if (entry.isText)
                            ++r.notesRead;
                        reportProgress();
                        continue;
                    }
                    if (r.marks[i].fetch_or(kClaimed) & kClaimed) {
                        ++r.notesRead; // read and matched before the walk came here
                        continue;
                    }
                    learn = !current;
                }
            }
            if (searchNote(fd, name.c_str(), relativePath, learn))
                ++r.notesRead;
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
        if (r.snapshot) {
            // The whole folder was walked: the cache learns what was read and what is gone.
            std::vector<char> seen(r.snapshot->entries().size());
            for (size_t i = 0; i < seen.size(); ++i)
                seen[i] = (r.marks[i].load() & kSeen) != 0;
            r.cache->store(*r.snapshot, r.root, seen, std::move(r.updates));
        }
    }
}

QList<NoteMatches> SearchNotesNow(const QString &folder, const QString &query,
                                  SearchOptions options, std::shared_ptr<TextCache> cache) {
    QList<NoteMatches> found;
    TextSearch search;
    search.setCache(std::move(cache));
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
