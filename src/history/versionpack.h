#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// A pack holds some of a note's versions one after another, each either whole or as its
// difference from the version before it in the pack (compressed with that version as
// zstd's dictionary), so that a word changed in a long note costs a few dozen bytes. A pack
// starts with a whole version and holds at most kMaxPackRecords, so any version is read by
// at most that many decompressions.

inline constexpr int kMaxPackRecords = 64;
// A pack also ends once the versions in it add up to this many bytes, so that reading one of
// a large note's versions never unpacks much more than the note a few times.
inline constexpr qint64 kMaxPackContent = 64 * 1024 * 1024;

struct PackRecord {
    QByteArray hash; // of the version's content (store/contenthash.h)
    qint64 size = 0; // of the content
    bool delta = false;
    QByteArray frame; // the compressed content
};

// `content` compressed on its own, or (with `previous`) as its difference from `previous`.
// False when zstd failed (out of memory).
bool CompressRecord(QByteArrayView content, QByteArrayView previous, bool delta,
                    const QByteArray &hash, PackRecord *record);
// The record's content; `previous` is the content of the record before it when it is a
// difference. False for a damaged record.
bool DecompressRecord(const PackRecord &record, QByteArrayView previous, QByteArray *content);

// A pack's bytes and back; false for bytes that are no pack or are cut short.
QByteArray PackBytes(const QList<PackRecord> &records);
bool ParsePack(QByteArrayView bytes, QList<PackRecord> *records);

// The content of record `index` of `records`, unpacking the records before it as far back as
// the whole one it starts from. False for a damaged pack.
bool ReadPackRecord(const QList<PackRecord> &records, qsizetype index, QByteArray *content);
