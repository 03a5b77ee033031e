#pragma once

#include <QByteArray>

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

struct zip;
struct zip_source;

// Files read and deflated on worker threads ahead of libzip's writer, in the order it writes
// them: libzip then copies each entry's deflated bytes as they are instead of compressing
// every file itself on one thread. Workers stay at most a bounded number of entries and
// bytes ahead of the writer, so memory does not grow with the store.
class DeflateAhead {
public:
    // A file as the walk found it: its time and mode go into the entry as they were then.
    struct File {
        QByteArray path;
        qint64 size = 0; // a hint: the file is read to its end
        time_t mtime = 0;
        mode_t mode = 0;
    };
    // `files` are in the order their entries are added to the archive. Nothing is read
    // until start().
    DeflateAhead(std::vector<File> files, int level);
    ~DeflateAhead();
    DeflateAhead(const DeflateAhead &) = delete;
    DeflateAhead &operator=(const DeflateAhead &) = delete;

    // A libzip source giving file `index` deflated, with its size, checksum and time. It
    // waits for the workers when the writer catches up with them; a file that could not be
    // read fails the write with ZIP_ER_READ and is named by failedFiles().
    zip_source *source(zip *archive, std::size_t index);
    void start();
    // Indexes of the files that could not be read, with the reason (errno).
    std::vector<std::pair<std::size_t, int>> failedFiles() const;

    // Files larger than this are left to libzip's own streaming compression, so a large
    // file is never held in memory whole.
    static constexpr qint64 kLargestHeld = 8 * 1024 * 1024;

private:
    struct Slot;
    struct Source;
    void work();
    void compress(std::size_t index, struct z_stream_s &stream, Slot &slot) const;
    const Slot &wait(std::size_t index);
    void release(std::size_t index);

    std::vector<File> m_files;
    int m_level;
    std::vector<Slot> m_slots;
    std::vector<std::thread> m_workers;
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;   // a slot was filled
    std::condition_variable m_written; // the writer released a slot, or stop
    std::size_t m_next = 0;            // the next file a worker takes
    std::size_t m_writing = 0;         // the writer has released every file before this
    qint64 m_bytesAhead = 0;           // deflated bytes waiting for the writer
    bool m_stop = false;
    static constexpr std::size_t kNobody = std::size_t(-1);
    std::size_t m_writerWaitsFor = kNobody; // the file the writer sleeps on
    int m_workersWaiting = 0;
};
