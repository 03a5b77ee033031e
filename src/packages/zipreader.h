#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

struct z_stream_s;

// Reads a ZIP archive: its central directory in one piece, then entries' data through a
// read-ahead window, inflated with zlib. Listing a package of 100,000 entries is one read,
// and unpacking them in stored order reads the file front to back in large blocks.
// Stored and deflated entries are read; ZIP64 sizes and offsets are understood.
class ZipReader {
public:
    struct Entry {
        QByteArray name; // as stored
        bool utf8 = false;
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        quint64 compressedSize = 0;
        quint64 size = 0;
        quint64 localHeaderOffset = 0;
        quint8 system = 0; // the "made by" system: 3 is Unix, whose mode is in the attributes
        quint32 externalAttributes = 0;
    };

    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // Opens the archive and reads its directory. False with a reason a person can act on
    // ("это не ZIP-архив", "архив поврежден или обрезан", or the system's word).
    bool open(const QByteArray &path, QString *error);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // True when `path` still names the opened file, unchanged since it was read.
    bool isStill(const QByteArray &path) const;
    const std::vector<Entry> &entries() const { return m_entries; }

    // Hands the entry's data to `sink` in pieces. Stops when the sink returns false (its own
    // reason stays with the caller). Checks the size and the checksum; a piece past the
    // declared size is never handed over. False with the reason otherwise.
    bool read(const Entry &entry, const std::function<bool(const char *, qsizetype)> &sink,
              QString *error);

private:
    bool readDirectory(QString *error);
    // `length` bytes at `offset` through the window; nullptr when the file ends first.
    const char *bytesAt(quint64 offset, qsizetype length);

    int m_fd = -1;
    quint64 m_fileSize = 0;
    struct stat m_identity {};    // the file as opened
    quint64 m_directoryStart = 0; // entries' data lies before it
    std::vector<Entry> m_entries;
    QByteArray m_window;
    quint64 m_windowStart = 0;
    qsizetype m_windowFilled = 0;
    QByteArray m_output;
    std::unique_ptr<z_stream_s> m_inflate;
    bool m_inflateReady = false;
};
