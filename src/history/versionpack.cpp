/*
 * Compresses note versions into zstd records and turns a list of records into the bytes of a pack
 * and back. A pack is the 4-byte magic followed by one entry per record: a 32-byte hash field,
 * three little-endian 64-bit numbers (content size, delta flag, frame length) and the frame. A
 * delta record is compressed with the previous record's content as a zstd prefix, so
 * ReadPackRecord decodes forward from the nearest whole record, feeding each result as the prefix
 * of the next. Each thread reuses its own compression and decompression context and resets it
 * before every use.
 */
#include "history/versionpack.h"

#include <QtEndian>

#include <zstd.h>

#include <algorithm>
#include <bit>

namespace {

constexpr char kMagic[] = "QHP1";
constexpr int kLevel = 6;
// zstd accepts windows from 2^10 bytes up; above 2^30 a 32-bit build refuses them.
constexpr int kLargestWindowLog = 30;

// The bit length of the byte count, at least 1024 and clamped to 10..30. For 1024 the bit length
// is 11, giving a 2048-byte window; for 5000 it is 13 (8192 bytes). Above 2^30 bytes, content
// beyond the window cannot be referred to.
int windowLogFor(qint64 bytes) {
    const int log = 64 - std::countl_zero(quint64(std::max<qint64>(bytes, 1024)));
    return std::clamp(log, 10, kLargestWindowLog);
}

// The create calls may return null; CompressRecord and DecompressRecord check for that and return
// false.
struct CompressionContext {
    ZSTD_CCtx *c = ZSTD_createCCtx();
    ~CompressionContext() { ZSTD_freeCCtx(c); }
};

struct DecompressionContext {
    ZSTD_DCtx *d = ZSTD_createDCtx();
    ~DecompressionContext() { ZSTD_freeDCtx(d); }
};

// Always eight bytes, least significant first, whatever the host's byte order.
void appendNumber(QByteArray *out, quint64 value) {
    const quint64 le = qToLittleEndian(value);
    out->append(reinterpret_cast<const char *>(&le), sizeof le);
}

// With fewer than eight bytes left, returns false and leaves the view untouched; otherwise reads
// one number and advances past it.
bool takeNumber(QByteArrayView *bytes, quint64 *value) {
    if (bytes->size() < qsizetype(sizeof *value))
        return false;
    *value = qFromLittleEndian<quint64>(bytes->data());
    *bytes = bytes->sliced(sizeof *value);
    return true;
}

} // namespace

bool CompressRecord(QByteArrayView content, QByteArrayView previous, bool delta,
                    const QByteArray &hash, PackRecord *record) {
    // One context per thread, kept between calls and freed when the thread ends. The full reset
    // clears the previous call's prefix, window and level, so each record is compressed the same
    // way.
    thread_local CompressionContext context;
    if (!context.c)
        return false;
    ZSTD_CCtx_reset(context.c, ZSTD_reset_session_and_parameters);
    ZSTD_CCtx_setParameter(context.c, ZSTD_c_compressionLevel, kLevel);
    // The frame then carries a checksum of its content, so a damaged frame makes decompression
    // fail.
    ZSTD_CCtx_setParameter(context.c, ZSTD_c_checksumFlag, 1);
    // The window reaches back over the whole previous version, so that any part of it can be
    // referred to.
    ZSTD_CCtx_setParameter(context.c, ZSTD_c_windowLog,
                           windowLogFor((delta ? previous.size() : 0) + content.size()));
    // A delta with an empty previous version is compressed like a whole one; DecompressRecord
    // skips the prefix in the same case, so the two sides match.
    if (delta && !previous.isEmpty())
        ZSTD_CCtx_refPrefix(context.c, previous.data(), size_t(previous.size()));
    // compressBound is the worst-case size, so a single compress2 call always has room; the frame
    // is then cut to the bytes written.
    QByteArray frame(qsizetype(ZSTD_compressBound(size_t(content.size()))), Qt::Uninitialized);
    const size_t written = ZSTD_compress2(context.c, frame.data(), size_t(frame.size()),
                                          content.data(), size_t(content.size()));
    if (ZSTD_isError(written))
        return false;
    frame.truncate(qsizetype(written));
    record->hash = hash;
    record->size = content.size();
    record->delta = delta;
    record->frame = frame;
    return true;
}

bool DecompressRecord(const PackRecord &record, QByteArrayView previous, QByteArray *content) {
    thread_local DecompressionContext context;
    // A negative size comes only from a damaged record, since the header stores the size as an
    // unsigned number.
    if (!context.d || record.size < 0)
        return false;
    ZSTD_DCtx_reset(context.d, ZSTD_reset_session_and_parameters);
    // The same cap as in compression; a frame that needs a larger window is refused.
    ZSTD_DCtx_setParameter(context.d, ZSTD_d_windowLogMax, kLargestWindowLog);
    if (record.delta && !previous.isEmpty())
        ZSTD_DCtx_refPrefix(context.d, previous.data(), size_t(previous.size()));
    // compress2 writes the content size into the frame header. The unknown and error values are
    // both above the largest qint64, so they never equal a valid size and are refused here.
    const unsigned long long stated =
        ZSTD_getFrameContentSize(record.frame.constData(), size_t(record.frame.size()));
    if (stated != (unsigned long long)record.size)
        return false;
    // Exactly record.size bytes, so content longer than stated fails to decompress instead of
    // growing the buffer.
    QByteArray out(qsizetype(record.size), Qt::Uninitialized);
    const size_t got = ZSTD_decompressDCtx(context.d, out.data(), size_t(out.size()),
                                           record.frame.constData(), size_t(record.frame.size()));
    if (ZSTD_isError(got) || qint64(got) != record.size)
        return false;
    *content = out;
    return true;
}

QByteArray PackBytes(const QList<PackRecord> &records) {
    QByteArray out(kMagic, 4);
    for (const PackRecord &r : records) {
        // Padded with zero bytes, or cut to 32 bytes. Each entry takes 56 bytes plus its frame, so
        // a 100-byte frame gives 156 bytes.
        out.append(r.hash.leftJustified(32, '\0', true));
        appendNumber(&out, quint64(r.size));
        appendNumber(&out, r.delta ? 1 : 0);
        appendNumber(&out, quint64(r.frame.size()));
        out.append(r.frame);
    }
    return out;
}

// Bytes made of the magic alone give true and no records. Each entry is checked for its 32 hash
// bytes, all three numbers, a frame that fits in what remains, and a size that fits qint64.
bool ParsePack(QByteArrayView bytes, QList<PackRecord> *records) {
    records->clear();
    if (!bytes.startsWith(QByteArrayView(kMagic, 4)))
        return false;
    bytes = bytes.sliced(4);
    while (!bytes.isEmpty()) {
        PackRecord r;
        quint64 size = 0, delta = 0, length = 0;
        if (bytes.size() < 32)
            return false;
        r.hash = bytes.first(32).toByteArray();
        bytes = bytes.sliced(32);
        if (!takeNumber(&bytes, &size) || !takeNumber(&bytes, &delta) ||
            !takeNumber(&bytes, &length) || length > quint64(bytes.size()) ||
            size > quint64(std::numeric_limits<qint64>::max()))
            return false;
        r.size = qint64(size);
        // Any non-zero value counts as a delta.
        r.delta = delta != 0;
        r.frame = bytes.first(qsizetype(length)).toByteArray();
        bytes = bytes.sliced(qsizetype(length));
        records->append(r);
    }
    return true;
}

// Steps back to the nearest whole record. With records whole, delta, delta, whole, delta, index 4
// starts at 3 (two decompressions) and index 2 starts at 0 (three). If even record 0 is a delta,
// there is nothing to start from and the result is false.
bool ReadPackRecord(const QList<PackRecord> &records, qsizetype index, QByteArray *content) {
    if (index < 0 || index >= records.size())
        return false;
    qsizetype start = index;
    while (start > 0 && records.at(start).delta)
        --start;
    if (records.at(start).delta)
        return false;
    QByteArray current;
    for (qsizetype i = start; i <= index; ++i) {
        QByteArray next;
        // On the first pass `current` is empty, and the whole record at `start` ignores it.
        if (!DecompressRecord(records.at(i), current, &next))
            return false;
        current = next;
    }
    *content = current;
    return true;
}
