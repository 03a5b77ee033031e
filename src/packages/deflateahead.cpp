/*
 * Worker threads take file indexes in order and read and raw-deflate each whole file into its
 * Slot. libzip's writer pulls each entry through a Source callback that waits for that slot,
 * copies its bytes out and releases it. One mutex guards every slot and counter: m_ready wakes the
 * writer when the slot it waits on is done, and m_written wakes workers when a release advances
 * m_writing. Workers stop kAheadFiles entries or kAheadBytes bytes ahead, except for the file the
 * writer needs. The destructor stops and joins the workers.
 */
#include "packages/deflateahead.h"

#include <QThread>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How far the workers may run ahead of the writer.
constexpr std::size_t kAheadFiles = 4096;
// 64 * 1024 * 1024 = 67,108,864 deflated bytes not yet taken by the writer; past that, workers
// sleep until a release.
constexpr qint64 kAheadBytes = 64LL * 1024 * 1024;
// Files smaller than 2^this bytes are deflated with a window of that size.
constexpr int kSmallWindowBits = 12;

} // namespace

// One file's result, written by a worker under the mutex: done marks it final, released that
// libzip consumed or dropped it, error an errno, in which case deflated is left empty.
struct DeflateAhead::Slot {
    bool done = false;
    bool released = false;
    int error = 0;
    quint32 crc = 0;
    qint64 size = 0;
    time_t mtime = 0;
    mode_t mode = 0;
    QByteArray deflated;
};

// One entry's source: the slot's bytes, read by libzip in pieces.
struct DeflateAhead::Source {
    DeflateAhead *owner;
    std::size_t index;
    // Counts the deflated bytes already handed to libzip; OPEN resets it, so a reopened source
    // reads from the start.
    qsizetype position = 0;
    zip_error_t error;

    static zip_int64_t callback(void *state, void *data, zip_uint64_t length,
                                zip_source_cmd_t command) {
        auto *self = static_cast<Source *>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            self->position = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // Blocks until a worker has finished this file; a slot that is already released has no
            // bytes left, so the read fails instead of returning a short entry.
            const Slot &slot = self->owner->wait(self->index);
            if (slot.released) {
                zip_error_set(&self->error, ZIP_ER_INTERNAL, 0);
                return -1;
            }
            // Copies at most what is left; once position reaches the end, n is 0, which libzip
            // takes as the end of the data.
            const qsizetype n =
                std::min<qsizetype>(qsizetype(length), slot.deflated.size() - self->position);
            std::memcpy(data, slot.deflated.constData() + self->position, size_t(n));
            self->position += n;
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            // libzip reads an entry once: what it has written is not kept.
            self->owner->release(self->index);
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->error);
            if (!stat)
                return -1;
            const Slot &slot = self->owner->wait(self->index);
            if (slot.error != 0) {
                zip_error_set(&self->error, ZIP_ER_READ, slot.error);
                return -1;
            }
            zip_stat_init(stat);
            // The size, CRC and compressed size come from the worker's own read, not from the
            // walk's size hint.
            stat->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC |
                          ZIP_STAT_MTIME;
            stat->size = zip_uint64_t(slot.size);
            stat->comp_size = zip_uint64_t(slot.deflated.size());
            stat->comp_method = ZIP_CM_DEFLATE;
            stat->crc = slot.crc;
            stat->mtime = slot.mtime;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
            auto *attributes =
                ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &self->error);
            if (!attributes)
                return -1;
            const Slot &slot = self->owner->wait(self->index);
            attributes->valid =
                ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
            attributes->host_system = ZIP_OPSYS_UNIX;
            // Unix external attributes carry st_mode in their upper 16 bits: mode 0100644 becomes
            // 0x81A40000.
            attributes->external_file_attributes = zip_uint32_t(slot.mode & 0xffff) << 16;
            return sizeof(zip_file_attributes_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, length);
        case ZIP_SOURCE_FREE:
            // FREE releases too, so a source dropped without being read stops counting against the
            // byte limit and still advances m_writing.
            self->owner->release(self->index);
            zip_error_fini(&self->error);
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS,
                ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

// m_slots is sized once here and never resized, so the references wait() hands out stay valid.
DeflateAhead::DeflateAhead(std::vector<File> files, int level)
    : m_files(std::move(files)), m_level(level), m_slots(m_files.size()) {}

DeflateAhead::~DeflateAhead() {
    {
        std::lock_guard lock(m_mutex);
        // m_stop is set under the mutex, so a worker cannot test it and then sleep through the
        // notify.
        m_stop = true;
    }
    m_written.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

void DeflateAhead::start() {
    const int count = std::clamp(QThread::idealThreadCount(), 1, 8);
    for (int i = 0; i < count; ++i)
        m_workers.emplace_back([this] { work(); });
}

zip_source *DeflateAhead::source(zip *archive, std::size_t index) {
    // The callback owns this state from here on and frees it on ZIP_SOURCE_FREE; it is freed here
    // only when libzip could not make the source.
    auto *state = new Source{this, index, 0, {}};
    zip_error_init(&state->error);
    zip_source_t *made = zip_source_function(archive, &Source::callback, state);
    if (!made) {
        zip_error_fini(&state->error);
        delete state;
    }
    return made;
}

std::vector<std::pair<std::size_t, int>> DeflateAhead::failedFiles() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<std::size_t, int>> failed;
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].done && m_slots[i].error != 0)
            failed.emplace_back(i, m_slots[i].error);
    return failed;
}

void DeflateAhead::work() {
    // Raw deflate: the ZIP entry holds no zlib header. A small file gets a stream with a
    // window and hash table its size: resetting zlib's full table for each of 100,000 notes
    // would take longer than compressing them, and the output is the same.
    z_stream stream{}, small{};
    // A negative windowBits asks for raw deflate; if an init fails, its state is nulled and every
    // file that needs that stream gets ENOMEM.
    if (deflateInit2(&stream, m_level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        stream.state = nullptr;
    // A 2^12 = 4096-byte window with memLevel 5 serves every file the walk measured at under 4096
    // bytes.
    if (deflateInit2(&small, m_level, Z_DEFLATED, -kSmallWindowBits, 5, Z_DEFAULT_STRATEGY) != Z_OK)
        small.state = nullptr;
    for (;;) {
        std::size_t index;
        {
            std::unique_lock lock(m_mutex);
            // The file the writer waits for is always taken: everything before it is written.
            const auto mayTake = [&] {
                // Example: with m_writing at 10, a worker may take index 10 whatever the byte
                // count, index 11 only while m_bytesAhead is under 64 MiB, and never index 4106 or
                // beyond.
                return m_stop || m_next >= m_files.size() ||
                       (m_next < m_writing + kAheadFiles &&
                        (m_bytesAhead < kAheadBytes || m_next == m_writing));
            };
            if (!mayTake()) {
                // Counting sleepers lets release() skip the notify when no worker waits.
                ++m_workersWaiting;
                m_written.wait(lock, mayTake);
                --m_workersWaiting;
            }
            if (m_stop || m_next >= m_files.size())
                break;
            index = m_next++;
        }
        Slot slot;
        // The stream is chosen by the walk's size, but the file is still read to its end, however
        // long it has become.
        z_stream &chosen = m_files[index].size < (1 << kSmallWindowBits) ? small : stream;
        if (chosen.state)
            compress(index, chosen, slot);
        else
            slot.error = ENOMEM;
        {
            std::lock_guard lock(m_mutex);
            Slot &target = m_slots[index];
            // A source libzip dropped unread (an entry that was not added) keeps nothing.
            if (!target.released) {
                target = std::move(slot);
                // These bytes count against the limit until release() subtracts them.
                m_bytesAhead += target.deflated.size();
            }
            target.done = true;
            // Waking costs a system call: only when the writer waits for this very file.
            if (m_writerWaitsFor != index)
                continue;
        }
        m_ready.notify_all();
    }
    if (stream.state)
        deflateEnd(&stream);
    if (small.state)
        deflateEnd(&small);
}

void DeflateAhead::compress(std::size_t index, z_stream &stream, Slot &slot) const {
    const File &file = m_files[index];
    const int fd = ::open(file.path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        slot.error = errno;
        return;
    }
    slot.mtime = file.mtime;
    slot.mode = file.mode;
    // One byte more than the walk saw: a read that comes back short has met the end.
    QByteArray plain(qsizetype(std::max<qint64>(file.size, 0)) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == plain.size())
            plain.resize(plain.size() * 2);
        const qsizetype wanted = plain.size() - got;
        const ssize_t n = ::read(fd, plain.data() + got, size_t(wanted));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            slot.error = errno;
            ::close(fd);
            return;
        }
        got += n;
        if (n < wanted)
            break;
    }
    ::close(fd);
    slot.size = got;
    slot.crc = quint32(crc32_z(0, reinterpret_cast<const Bytef *>(plain.constData()), size_t(got)));

    // The reset keeps the allocated window and hash table, which are reused for every file this
    // worker deflates.
    deflateReset(&stream);
    // deflateBound is the most output deflate can produce from `got` input bytes with this
    // stream's settings, so one buffer holds the whole entry.
    slot.deflated.resize(qsizetype(deflateBound(&stream, uLong(got))));
    // zlib counts in 32 bits: the input goes in pieces.
    constexpr qsizetype kPiece = 1 << 30;
    qsizetype fed = 0;
    stream.next_out = reinterpret_cast<Bytef *>(slot.deflated.data());
    stream.avail_out = uInt(std::min<qsizetype>(slot.deflated.size(), kPiece));
    int result = Z_OK;
    while (result == Z_OK || result == Z_BUF_ERROR) {
        // The next piece goes in only once zlib has used up the last one.
        if (stream.avail_in == 0 && fed < got) {
            const qsizetype piece = std::min(kPiece, got - fed);
            stream.next_in = reinterpret_cast<Bytef *>(plain.data() + fed);
            stream.avail_in = uInt(piece);
            fed += piece;
        }
        // The next output window starts at total_out; once the whole buffer is used, the loop
        // stops.
        if (stream.avail_out == 0) {
            const qsizetype used = qsizetype(stream.total_out);
            stream.avail_out = uInt(std::min<qsizetype>(slot.deflated.size() - used, kPiece));
            if (stream.avail_out == 0)
                break;
        }
        // Z_FINISH is passed only after the last piece has been fed; Z_BUF_ERROR, meaning no
        // progress this call, just loops to refill.
        result = deflate(&stream, fed < got ? Z_NO_FLUSH : Z_FINISH);
    }
    // Anything but a finished stream, whether a zlib error or a full buffer, fails the file with
    // EIO and keeps no bytes.
    if (result != Z_STREAM_END) {
        slot.error = EIO;
        slot.deflated.clear();
        return;
    }
    // Shrinks the buffer from the bound to the bytes deflate wrote.
    slot.deflated.resize(qsizetype(stream.total_out));
}

const DeflateAhead::Slot &DeflateAhead::wait(std::size_t index) {
    std::unique_lock lock(m_mutex);
    // Waits only while the slot is not done; m_stop also ends the wait.
    if (!m_slots[index].done) {
        m_writerWaitsFor = index;
        m_ready.wait(lock, [&] { return m_slots[index].done || m_stop; });
        m_writerWaitsFor = kNobody;
    }
    return m_slots[index];
}

void DeflateAhead::release(std::size_t index) {
    {
        std::lock_guard lock(m_mutex);
        Slot &slot = m_slots[index];
        if (!slot.released) {
            slot.released = true;
            // Subtracts what work() added; a slot released before its worker finished had nothing
            // added, and an already released slot is skipped.
            m_bytesAhead -= slot.deflated.size();
            slot.deflated = QByteArray();
        }
        // max keeps m_writing from moving back when entries are released out of order.
        m_writing = std::max(m_writing, index + 1);
        if (m_workersWaiting == 0)
            return;
    }
    m_written.notify_all();
}
