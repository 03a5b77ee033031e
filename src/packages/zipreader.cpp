/*
 * Reads ZIP archives from a file descriptor on its own, using zlib only for inflating and CRC.
 * open checks the file is regular, then readDirectory finds the end record in the file's tail,
 * follows a ZIP64 locator when there is one, and parses every central directory header into
 * m_entries. read unpacks one stored or deflated entry through a one-megabyte read window and a
 * reused raw-inflate stream. It hands pieces of up to 256 KiB to a sink and checks the declared
 * size and the CRC at the end. isStill compares the file with what open saw.
 */
#include "packages/zipreader.h"

#include "platform/readfully.h"
#include "platform/systemerror.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kDirectoryHeader = 0x02014b50;
constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kZip64End = 0x06064b50;
constexpr quint32 kZip64Locator = 0x07064b50;
constexpr qsizetype kEndSize = 22;
constexpr qsizetype kZip64LocatorSize = 20;
constexpr qsizetype kZip64EndSize = 56;
constexpr qsizetype kDirectoryHeaderSize = 46;
constexpr qsizetype kLocalHeaderSize = 30;
// Reads go through a window of at least this size, so neighbouring small reads such as consecutive
// local headers cost one system call.
constexpr qsizetype kWindow = 1024 * 1024;
// Size of the pieces handed to the sink and of the inflate output buffer.
constexpr qsizetype kPiece = 256 * 1024;

// Little-endian reads, as ZIP stores its numbers, independent of the host's byte order.
quint16 u16(const char *p) {
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return quint16(b[0] | (b[1] << 8));
}

quint32 u32(const char *p) {
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
}

quint64 u64(const char *p) {
    return quint64(u32(p)) | (quint64(u32(p + 4)) << 32);
}

QString notZip() {
    return QStringLiteral("это не ZIP-архив");
}

QString damaged() {
    return QStringLiteral("архив поврежден или обрезан");
}

} // namespace

ZipReader::ZipReader() = default;

// The inflate stream is ended only if inflateInit2 succeeded on it.
ZipReader::~ZipReader() {
    close();
    if (m_inflateReady)
        inflateEnd(m_inflate.get());
}

// Drops only the file and what was read from it. The window's buffer, the inflate stream and
// m_identity stay.
void ZipReader::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_entries.clear();
    m_fileSize = 0;
    m_directoryStart = 0;
    m_windowStart = 0;
    m_windowFilled = 0;
}

// Every failure closes again, so a reader is either open with a full directory or closed with
// none.
bool ZipReader::open(const QByteArray &path, QString *error) {
    close();
    m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) {
        *error = SystemErrorText(errno);
        close();
        return false;
    }
    // Directories, pipes and devices are refused as not a ZIP before any read.
    if (!S_ISREG(info.st_mode)) {
        *error = notZip();
        close();
        return false;
    }
    m_fileSize = quint64(info.st_size);
    // The stat taken here is what isStill compares against later.
    m_identity = info;
    if (!readDirectory(error)) {
        close();
        return false;
    }
    return true;
}

bool ZipReader::isStill(const QByteArray &path) const {
    // The file as it was when it was opened: the same file (not one put in its place), not
    // written since.
    struct stat named {};
    // Device, inode, size and nanosecond modification time must all match: a replaced file differs
    // in inode, and an edited one in size or time.
    return m_fd >= 0 && ::stat(path.constData(), &named) == 0 &&
           named.st_dev == m_identity.st_dev && named.st_ino == m_identity.st_ino &&
           named.st_size == m_identity.st_size &&
           named.st_mtim.tv_sec == m_identity.st_mtim.tv_sec &&
           named.st_mtim.tv_nsec == m_identity.st_mtim.tv_nsec;
}

bool ZipReader::readDirectory(QString *error) {
    // The end record sits in the last 22 bytes plus a comment of up to 65,535 bytes.
    const qsizetype tailSize = qsizetype(std::min<quint64>(m_fileSize, kEndSize + 0xFFFF));
    QByteArray tail(tailSize, Qt::Uninitialized);
    qsizetype got = 0;
    if (!ReadFully(m_fd, tail.data(), tailSize, &got, qint64(m_fileSize - quint64(tailSize))) ||
        got != tailSize) {
        *error = damaged();
        return false;
    }
    qsizetype end = -1;
    // Scanned backwards from the last possible start, taking the first position with the signature
    // whose declared comment fits in the tail. For example, a record at tail offset 100 with a
    // 10-byte comment needs a tail of at least 132 bytes.
    for (qsizetype i = tailSize - kEndSize; i >= 0; --i) {
        const char *p = tail.constData() + i;
        if (u32(p) == kEndOfDirectory && i + kEndSize + u16(p + 20) <= tailSize) {
            end = i;
            break;
        }
    }
    if (end < 0) {
        *error = notZip();
        return false;
    }
    // The end record's offset in the file, which bounds the directory from above.
    const quint64 endOffset = m_fileSize - quint64(tailSize) + quint64(end);
    const char *record = tail.constData() + end;
    quint64 count = u16(record + 10);
    quint64 directorySize = u32(record + 12);
    quint64 directoryOffset = u32(record + 16);
    if (u16(record + 4) != 0 || u16(record + 6) != 0) {
        *error = damaged(); // archives split over several disks are not read
        return false;
    }
    quint64 directoryEnd = endOffset;
    // A ZIP64 archive keeps its true counts in a record the locator before the end points to.
    if (end >= kZip64LocatorSize &&
        u32(tail.constData() + end - kZip64LocatorSize) == kZip64Locator) {
        const quint64 zip64End = u64(tail.constData() + end - kZip64LocatorSize + 8);
        char zip64[kZip64EndSize];
        // The ZIP64 end record must lie wholly before the classic end record and carry its own
        // signature.
        if (zip64End + kZip64EndSize > endOffset ||
            !ReadFully(m_fd, zip64, kZip64EndSize, &got, qint64(zip64End)) ||
            got != kZip64EndSize || u32(zip64) != kZip64End) {
            *error = damaged();
            return false;
        }
        // From here the 64-bit values replace the 16- and 32-bit ones, and the directory must end
        // before the ZIP64 record.
        count = u64(zip64 + 32);
        directorySize = u64(zip64 + 40);
        directoryOffset = u64(zip64 + 48);
        directoryEnd = zip64End;
    }
    // The directory must lie wholly before directoryEnd, and each header needs at least 46 bytes.
    // A 460-byte directory can therefore hold at most 10 entries, which also bounds the reserve
    // below.
    if (directoryOffset > directoryEnd || directorySize > directoryEnd - directoryOffset ||
        count > directorySize / kDirectoryHeaderSize) {
        *error = damaged();
        return false;
    }
    m_directoryStart = directoryOffset;

    QByteArray directory(qsizetype(directorySize), Qt::Uninitialized);
    if (!ReadFully(m_fd, directory.data(), directory.size(), &got, qint64(directoryOffset)) ||
        got != directory.size()) {
        *error = damaged();
        return false;
    }
    m_entries.reserve(size_t(count));
    const char *p = directory.constData();
    const char *const last = p + directory.size();
    for (quint64 i = 0; i < count; ++i) {
        // Room and signature are checked before any field is read, so a short or garbled directory
        // ends as damaged instead of reading past the buffer.
        if (last - p < kDirectoryHeaderSize || u32(p) != kDirectoryHeader) {
            *error = damaged();
            return false;
        }
        const qsizetype nameLength = u16(p + 28);
        const qsizetype extraLength = u16(p + 30);
        const qsizetype commentLength = u16(p + 32);
        const qsizetype total = kDirectoryHeaderSize + nameLength + extraLength + commentLength;
        if (last - p < total) {
            *error = damaged();
            return false;
        }
        Entry entry;
        // The high byte of version-made-by: the system the entry was made on.
        entry.system = quint8(u16(p + 4) >> 8);
        entry.flags = u16(p + 8);
        entry.utf8 = entry.flags & 0x0800;
        entry.method = u16(p + 10);
        entry.crc = u32(p + 16);
        entry.compressedSize = u32(p + 20);
        entry.size = u32(p + 24);
        entry.externalAttributes = u32(p + 38);
        entry.localHeaderOffset = u32(p + 42);
        // Name bytes are kept raw, and the utf8 flag tells how to decode them.
        entry.name = QByteArray(p + kDirectoryHeaderSize, nameLength);
        // Sizes and the offset that did not fit 32 bits are in the ZIP64 extra field, in
        // this order, each only when its 32-bit field is full.
        const char *extra = p + kDirectoryHeaderSize + nameLength;
        const char *extraEnd = extra + extraLength;
        // Walks the extra fields in turn. A field whose stated length runs past the end stops the
        // walk without an error.
        while (extraEnd - extra >= 4) {
            const quint16 id = u16(extra);
            const qsizetype length = u16(extra + 2);
            const char *field = extra + 4;
            if (extraEnd - field < length)
                break;
            if (id == 0x0001) {
                const char *value = field;
                // A value is taken from the field only when its 32-bit field is full, consuming
                // the next 8 bytes. For example, if only the size is full, the first 8 bytes are
                // the size and the offset stays 32-bit. A full field with no 8 bytes left is
                // damage.
                const auto take = [&](quint64 &target) {
                    if (target != 0xFFFFFFFFu)
                        return true;
                    if (field + length - value < 8)
                        return false;
                    target = u64(value);
                    value += 8;
                    return true;
                };
                if (!take(entry.size) || !take(entry.compressedSize) ||
                    !take(entry.localHeaderOffset)) {
                    *error = damaged();
                    return false;
                }
            }
            extra = field + length;
        }
        m_entries.push_back(std::move(entry));
        p += total;
    }
    return true;
}

// Returns a pointer into the window that stays valid until the next call. A range already in the
// window is served from memory; otherwise the window is refilled from offset. Null when fewer than
// length bytes exist there.
const char *ZipReader::bytesAt(quint64 offset, qsizetype length) {
    if (offset >= m_windowStart &&
        offset + quint64(length) <= m_windowStart + quint64(m_windowFilled))
        return m_window.constData() + (offset - m_windowStart);
    // A request larger than the window grows the buffer to fit it, and the buffer never shrinks.
    const qsizetype capacity = std::max(kWindow, length);
    if (m_window.size() < capacity)
        m_window.resize(capacity);
    m_windowStart = offset;
    m_windowFilled = 0;
    qsizetype got = 0;
    // An offset at or past the end of the file reads nothing and gives null.
    const bool read =
        offset < m_fileSize &&
        ReadFully(m_fd, m_window.data(),
                  qsizetype(std::min<quint64>(quint64(capacity), m_fileSize - offset)), &got,
                  qint64(offset));
    m_windowFilled = read ? got : 0;
    return m_windowFilled >= length ? m_window.constData() : nullptr;
}

bool ZipReader::read(const Entry &entry, const std::function<bool(const char *, qsizetype)> &sink,
                     QString *error) {
    if (m_fd < 0) {
        *error = damaged();
        return false;
    }
    // Bit 0 of the general-purpose flags marks an encrypted entry, which is refused.
    if (entry.flags & 0x0001) {
        *error = QStringLiteral("элемент зашифрован");
        return false;
    }
    // Only method 0 (stored) and method 8 (deflate) are read.
    if (entry.method != 0 && entry.method != 8) {
        *error = QStringLiteral("неизвестный способ сжатия");
        return false;
    }
    const char *header = bytesAt(entry.localHeaderOffset, kLocalHeaderSize);
    if (!header || u32(header) != kLocalHeader) {
        *error = damaged();
        return false;
    }
    // The data begins after the local header's own name and extra field, whose lengths can differ
    // from the directory's, so they are read from the local header.
    const quint64 start =
        entry.localHeaderOffset + kLocalHeaderSize + u16(header + 26) + u16(header + 28);
    // The entry's data must end before the central directory. The check subtracts instead of
    // adding, so start + compressedSize cannot overflow.
    if (start > m_directoryStart || entry.compressedSize > m_directoryStart - start) {
        *error = damaged();
        return false;
    }

    quint32 crc = 0;
    quint64 total = 0;
    // Hands over what was read, never more than the entry declared.
    const auto deliver = [&](const char *data, qsizetype length) {
        // For example, with a declared size of 100, pieces of 60 and then 50 fail on the second
        // piece, before the sink sees it.
        if (total + quint64(length) > entry.size) {
            *error = QStringLiteral("данные длиннее заявленного размера");
            return false;
        }
        total += quint64(length);
        // The CRC runs over the delivered bytes and is compared with the directory's only after
        // the whole entry.
        crc = quint32(crc32_z(crc, reinterpret_cast<const Bytef *>(data), size_t(length)));
        // A false result from the sink stops reading, and this code sets no error text for it.
        return sink(data, length);
    };

    quint64 position = start;
    const quint64 stop = start + entry.compressedSize;
    // A stored entry is copied in pieces of up to 256 KiB straight from the window.
    if (entry.method == 0) {
        while (position < stop) {
            const qsizetype length = qsizetype(std::min<quint64>(kPiece, stop - position));
            const char *data = bytesAt(position, length);
            if (!data) {
                *error = damaged();
                return false;
            }
            if (!deliver(data, length))
                return false;
            position += quint64(length);
        }
    } else {
        if (!m_inflate)
            m_inflate = std::make_unique<z_stream>();
        // The stream is set up once and reset for later entries, so one allocation serves every
        // entry.
        if (!m_inflateReady) {
            *m_inflate = z_stream{};
            // Raw deflate: ZIP entries carry no zlib header.
            if (inflateInit2(m_inflate.get(), -MAX_WBITS) != Z_OK) {
                *error = SystemErrorText(ENOMEM);
                return false;
            }
            m_inflateReady = true;
        } else {
            inflateReset(m_inflate.get());
        }
        // inflateReset keeps the input: an entry read only in part (a damaged one, or one
        // whose sink stopped) would hand the rest of its bytes to this one.
        m_inflate->next_in = nullptr;
        m_inflate->avail_in = 0;
        if (m_output.size() != kPiece)
            m_output.resize(kPiece);
        z_stream &stream = *m_inflate;
        int result = Z_OK;
        // Runs until the deflate stream ends. Input is refilled only once used up, and running out
        // of compressed bytes first is damage.
        while (result != Z_STREAM_END) {
            if (stream.avail_in == 0) {
                if (position >= stop) {
                    *error = damaged();
                    return false;
                }
                const qsizetype length = qsizetype(std::min<quint64>(kPiece, stop - position));
                const char *data = bytesAt(position, length);
                if (!data) {
                    *error = damaged();
                    return false;
                }
                stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
                stream.avail_in = uInt(length);
                position += quint64(length);
            }
            stream.next_out = reinterpret_cast<Bytef *>(m_output.data());
            stream.avail_out = uInt(kPiece);
            // Each round gets a fresh 256 KiB output. Any result but Z_OK or Z_STREAM_END counts
            // as damage.
            result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END) {
                *error = damaged();
                return false;
            }
            // The filled part of the output, which can be 0 when inflate only consumed input.
            const qsizetype produced = kPiece - qsizetype(stream.avail_out);
            if (produced > 0 && !deliver(m_output.constData(), produced))
                return false;
        }
    }
    // A short result, e.g. 80 of 100 declared bytes, is damage, caught before the CRC is compared.
    if (total != entry.size) {
        *error = damaged();
        return false;
    }
    if (crc != entry.crc) {
        *error = QStringLiteral("данные повреждены (неверная контрольная сумма)");
        return false;
    }
    return true;
}
