#pragma once

// ZIP files made byte by byte, so a test can hold exactly the names, flags, types and sizes
// that hostile or foreign packers write, which no well-behaved library would produce.

#include <QByteArray>
#include <QList>

#include <cstdint>

namespace rawzip {

struct Entry {
    QByteArray name;          // stored as given: any bytes, any separators
    QByteArray data;          // stored uncompressed
    bool utf8Flag = false;    // general purpose bit 11
    uint32_t unixMode = 0;    // file type and mode (S_IFLNK | 0777 for a link); 0: none
    int64_t claimedSize = -1; // the uncompressed size the directory claims; -1: the true one
    bool badCrc = false;      // a checksum that does not match the data
    bool deflated = false;    // stored deflated instead of as it is
    qsizetype damageAt = -1;  // a byte of the stored (deflated) data turned over; -1: none
};

// Raw deflate data, as ZIP entries hold it: qCompress's zlib stream without its 4-byte
// length, 2-byte header and 4-byte checksum.
inline QByteArray deflate(const QByteArray &data) {
    const QByteArray zlib = qCompress(data, 6);
    return zlib.mid(6, zlib.size() - 10);
}

inline uint32_t crc32(const QByteArray &data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void put16(QByteArray &out, uint32_t v) {
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}
inline void put32(QByteArray &out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline QByteArray build(const QList<Entry> &entries) {
    QByteArray out;
    QByteArray central;
    for (const Entry &e : entries) {
        const uint32_t offset = uint32_t(out.size());
        const uint32_t crc = crc32(e.data) ^ (e.badCrc ? 0x5A5A5A5Au : 0u);
        QByteArray stored = e.deflated ? deflate(e.data) : e.data;
        if (e.damageAt >= 0 && e.damageAt < stored.size())
            stored[e.damageAt] = char(~stored[e.damageAt]);
        const uint32_t size = uint32_t(e.data.size());
        const uint32_t packed = uint32_t(stored.size());
        const uint32_t method = e.deflated ? 8u : 0u;
        const uint32_t claimed = e.claimedSize < 0 ? size : uint32_t(e.claimedSize);
        const uint32_t flags = e.utf8Flag ? 0x0800u : 0u;
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, flags);
        put16(out, method);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, crc);
        put32(out, packed);
        put32(out, claimed);
        put16(out, uint32_t(e.name.size()));
        put16(out, 0);
        out.append(e.name).append(stored);

        put32(central, 0x02014b50);
        put16(central, e.unixMode ? (3u << 8) | 20u : 20u); // made by: Unix or DOS
        put16(central, 20);
        put16(central, flags);
        put16(central, method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, packed);
        put32(central, claimed);
        put16(central, uint32_t(e.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, e.unixMode << 16);
        put32(central, offset);
        central.append(e.name);
    }
    const uint32_t centralOffset = uint32_t(out.size());
    out.append(central);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(entries.size()));
    put16(out, uint32_t(entries.size()));
    put32(out, uint32_t(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

} // namespace rawzip
