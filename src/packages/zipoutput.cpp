/*
 * Provides a libzip write target that sends archive bytes to an existing file through one 4 MiB
 * buffer. targetCallback answers libzip's commands on a Target. BEGIN_WRITE opens and truncates
 * the file, WRITE and SEEK_WRITE move through the buffer, COMMIT_WRITE flushes, cuts the file to
 * the written length and closes it, and ROLLBACK_WRITE empties it. For reading it poses as an
 * archive of no bytes, so libzip starts with no entries. BufferedArchiveTarget hands the Target to
 * the source, and FREE deletes it.
 */
#include "packages/zipoutput.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A write that fits goes into memory. A write of this size or more that cannot join the buffer
// goes straight to the file.
constexpr qsizetype kBuffer = 4 * 1024 * 1024;

// The buffer covers the file bytes from bufferStart to bufferStart + bufferUsed, and after a seek
// position may be anywhere up to end.
struct Target {
    QByteArray path;
    int fd = -1;
    QByteArray buffer;
    quint64 bufferStart = 0;  // where the buffer's first byte belongs in the file
    qsizetype bufferUsed = 0; // how many of its bytes are to be written
    quint64 position = 0;     // where the next write goes
    quint64 end = 0;          // the length written so far
    zip_error_t error;

    // Each pwrite names its own offset, so the descriptor's file offset plays no part. Short
    // writes are continued and EINTR is retried.
    bool writeAt(const char *data, qsizetype length, quint64 offset) {
        while (length > 0) {
            const ssize_t n = ::pwrite(fd, data, size_t(length), off_t(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                zip_error_set(&error, ZIP_ER_WRITE, errno);
                return false;
            }
            data += n;
            length -= n;
            offset += quint64(n);
        }
        return true;
    }

    // After a flush the empty buffer starts where the flushed bytes end, and bufferStart moves on
    // even when the write failed.
    bool flush() {
        const bool written = writeAt(buffer.constData(), bufferUsed, bufferStart);
        bufferStart += quint64(bufferUsed);
        bufferUsed = 0;
        return written;
    }

    // A write goes into the buffer when it starts inside the buffered bytes, or right after them,
    // and still fits in 4 MiB. For example, with bufferStart 0 and bufferUsed 100, a seek back to
    // 10 and a 20-byte write overwrite bytes 10..29 in memory, and bufferUsed stays 100.
    zip_int64_t write(const char *data, qsizetype length) {
        // Within what the buffer holds or right after it: written there.
        const bool inBuffer = position >= bufferStart &&
                              position <= bufferStart + quint64(bufferUsed) &&
                              position - bufferStart + quint64(length) <= quint64(kBuffer);
        // Otherwise the buffered bytes go to disk first, and the buffer restarts at position.
        if (!inBuffer) {
            if (!flush())
                return -1;
            // A write too large for the emptied buffer goes straight to disk, and the empty buffer
            // is moved to just after it.
            if (length >= kBuffer) {
                if (!writeAt(data, length, position))
                    return -1;
                position += quint64(length);
                end = std::max(end, position);
                bufferStart = position;
                return length;
            }
            bufferStart = position;
        }
        const qsizetype at = qsizetype(position - bufferStart);
        std::memcpy(buffer.data() + at, data, size_t(length));
        // max keeps buffered bytes that lie past a rewritten span, as when libzip goes back to
        // complete an entry's header.
        bufferUsed = std::max(bufferUsed, at + length);
        position += quint64(length);
        // end is the highest position ever reached, and COMMIT_WRITE truncates the file to it.
        end = std::max(end, position);
        return length;
    }

    void closeFile() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

zip_int64_t targetCallback(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command) {
    auto *self = static_cast<Target *>(state);
    switch (command) {
    case ZIP_SOURCE_BEGIN_WRITE:
        self->closeFile();
        // O_TRUNC without O_CREAT: the file must already exist, and its old content is dropped
        // when each write begins.
        self->fd = ::open(self->path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (self->fd < 0) {
            zip_error_set(&self->error, ZIP_ER_OPEN, errno);
            return -1;
        }
        // The buffer is allocated when writing begins and released again at commit.
        if (self->buffer.size() != kBuffer)
            self->buffer.resize(kBuffer);
        self->bufferStart = self->position = self->end = 0;
        self->bufferUsed = 0;
        return 0;
    case ZIP_SOURCE_WRITE:
        return self->write(static_cast<const char *>(data), qsizetype(length));
    case ZIP_SOURCE_SEEK_WRITE: {
        // The seek is computed against position and end, so a seek relative to the end counts from
        // what was written, not from the file on disk.
        const zip_int64_t to =
            zip_source_seek_compute_offset(self->position, self->end, data, length, &self->error);
        if (to < 0)
            return -1;
        self->position = zip_uint64_t(to);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return zip_int64_t(self->position);
    case ZIP_SOURCE_COMMIT_WRITE: {
        // The flush comes first so ftruncate covers every byte. The errno of a failing ftruncate
        // is recorded only when the flush set no error of its own.
        const bool written = self->flush() && ::ftruncate(self->fd, off_t(self->end)) == 0;
        if (!written && zip_error_code_zip(&self->error) == ZIP_ER_OK)
            zip_error_set(&self->error, ZIP_ER_WRITE, errno);
        // The descriptor is closed whatever happened before. A close error is recorded only if
        // everything before it succeeded, so the first error is the one kept.
        const bool closed = ::close(self->fd) == 0;
        if (written && !closed)
            zip_error_set(&self->error, ZIP_ER_WRITE, errno);
        self->fd = -1;
        self->buffer = QByteArray();
        return written && closed ? 0 : -1;
    }
    case ZIP_SOURCE_ROLLBACK_WRITE:
        // Rollback drops the buffered bytes and leaves the file existing but empty.
        self->closeFile();
        self->bufferUsed = 0;
        ::truncate(self->path.constData(), 0);
        return 0;
    case ZIP_SOURCE_REMOVE:
        // An archive left with no entries: the file stays, empty; its owner removes it.
        ::truncate(self->path.constData(), 0);
        return 0;
    // Reading: the archive starts empty.
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_READ:
        return 0;
    // Seeks are checked against a source of length 0, so only offset 0 is valid.
    case ZIP_SOURCE_SEEK: {
        const zip_int64_t to = zip_source_seek_compute_offset(0, 0, data, length, &self->error);
        return to < 0 ? -1 : 0;
    }
    case ZIP_SOURCE_TELL:
        return 0;
    // Reports only a size, of 0, so libzip finds an archive of no bytes to open.
    case ZIP_SOURCE_STAT: {
        auto *stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->error);
        if (!stat)
            return -1;
        zip_stat_init(stat);
        stat->valid = ZIP_STAT_SIZE;
        stat->size = 0;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&self->error, data, length);
    // FREE is the last command for this source: the Target is destroyed here.
    case ZIP_SOURCE_FREE:
        self->closeFile();
        zip_error_fini(&self->error);
        delete self;
        return 0;
    // Lists every command handled above, including the write commands libzip needs to write
    // through this source.
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
            ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
            ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    default:
        zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

// On success the source owns the Target and frees it on ZIP_SOURCE_FREE. On failure the Target is
// freed here and null is returned.
zip_source *BufferedArchiveTarget(const QByteArray &path, zip_error *error) {
    auto *target = new Target;
    target->path = path;
    zip_error_init(&target->error);
    zip_source_t *source = zip_source_function_create(&targetCallback, target, error);
    if (!source) {
        zip_error_fini(&target->error);
        delete target;
    }
    return source;
}
