/*
 * Defines the crash journal's record format and its replay. Each record is a frame: the payload's
 * length and a CRC-32 of it, both little-endian, followed by a QDataStream payload that begins
 * with a type byte. The first record is a header naming the base the edits start from (its kind,
 * content hash and fingerprint). Later records are typed-text records or whole change records
 * carrying rewritten paragraphs and images; JournalRecordFor picks the short typed form when the
 * added text lies in one plain run. ParseJournal stops at the first cut-short or damaged frame,
 * and ReplayJournal repeats the records on a document read from the base.
 */
#include "store/recoveryjournal.h"

#include "store/contenthash.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>
#include <QtEndian>

#include <zlib.h>

namespace {

constexpr quint8 kHeader = 'H';
constexpr quint8 kChange = 'C';
constexpr quint8 kTyped = 'T';
constexpr quint8 kVersion = 1;
// A 20-byte payload thus makes a 28-byte frame.
constexpr int kFrameHead = 8; // length and checksum
// Writing and reading both pin this stream version, so formats and variants are encoded the same
// way whichever Qt library runs the program.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;

// The checksum covers the payload only; a damaged length shows up as a cut-short frame or as a CRC
// mismatch on the wrong bytes.
quint32 crcOf(const char *data, qsizetype size) {
    return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(data), size_t(size)));
}

// The counts are written as fixed 32-bit values so the record's layout does not depend on the
// field types of the struct.
QDataStream &operator<<(QDataStream &out, const DocumentFingerprint &f) {
    return out << qint32(f.characters) << qint32(f.blocks) << f.textHash;
}

QDataStream &operator>>(QDataStream &in, DocumentFingerprint &f) {
    qint32 characters = 0;
    qint32 blocks = 0;
    in >> characters >> blocks >> f.textHash;
    f.characters = characters;
    f.blocks = blocks;
    return in;
}

// Gives the bare payload; JournalFrame adds the length and checksum.
QByteArray encode(const std::function<void(QDataStream &)> &write) {
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    write(out);
    return payload;
}

// Text typed into one run of a paragraph: where, what and in which format, and the document's
// size after it.
struct TypedText {
    int from = 0;
    QString text;
    QTextCharFormat format;
    int characterCount = 0;
    int blockCount = 0;
};

// The field order must match the typed record written in JournalRecordFor. The type byte sets
// change records apart, and leftover bytes make the payload count as not a typed record.
bool decodeTyped(const QByteArray &payload, TypedText *typed, QDateTime *time) {
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    quint8 type = 0;
    qint64 ms = 0;
    qint32 from = 0, characters = 0, blocks = 0;
    QTextFormat format;
    in >> type >> ms >> from >> typed->text >> format >> characters >> blocks;
    if (type != kTyped || in.status() != QDataStream::Ok || !in.atEnd())
        return false;
    *time = QDateTime::fromMSecsSinceEpoch(ms);
    typed->from = from;
    typed->format = format.toCharFormat();
    typed->characterCount = characters;
    typed->blockCount = blocks;
    return true;
}

// The insertion counts only when the document then has the sizes recorded after the edit: typing 5
// characters into a 115-character document must give the recorded 120, otherwise the text differs
// from the one the edit was made on.
bool applyTyped(QTextDocument *doc, const TypedText &typed) {
    if (typed.from < 0 || typed.from >= doc->characterCount())
        return false;
    QTextCursor cursor(doc);
    cursor.setPosition(typed.from);
    cursor.insertText(typed.text, typed.format);
    return doc->characterCount() == typed.characterCount && doc->blockCount() == typed.blockCount;
}

// The run of `doc` that holds all of [from, from + length), within one paragraph; an invalid
// fragment when the range crosses a paragraph's end, a run's end or a picture.
QTextFragment runHolding(const QTextDocument *doc, int from, int length) {
    // The block's last position is its separator, so the range must end before it: for a block at
    // 10 of length 6, from 12 with length 3 ends at 15 and fits, while from 13 would reach 16 and
    // fail.
    const QTextBlock block = doc->findBlock(from);
    if (!block.isValid() || from + length > block.position() + block.length() - 1)
        return {};
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() <= from &&
            from + length <= fragment.position() + fragment.length()) {
            const QTextCharFormat format = fragment.charFormat();
            // A picture or other object is one character standing for content that the plain text
            // and format of a typed record cannot carry.
            if (format.isImageFormat() || format.objectType() != QTextFormat::NoObject)
                return {};
            return fragment;
        }
    }
    return {};
}

// Reads a change record's payload; false when it is not one.
bool decodeChange(const QByteArray &payload, DocumentPatch *patch, QDateTime *time) {
    QDataStream in(payload);
    in.setVersion(kStreamVersion);
    quint8 type = 0;
    qint64 ms = 0;
    qint32 from = 0, removed = 0, added = 0, characters = 0, blocks = 0;
    quint32 blockTotal = 0;
    in >> type >> ms >> from >> removed >> added >> characters >> blocks >> blockTotal;
    if (type != kChange || in.status() != QDataStream::Ok)
        return false;
    *time = QDateTime::fromMSecsSinceEpoch(ms);
    patch->from = from;
    patch->removed = removed;
    patch->added = added;
    patch->characterCount = characters;
    patch->blockCount = blocks;
    // Each loop also stops at the first stream error, so a count larger than the data cannot keep
    // appending empty blocks.
    for (quint32 b = 0; b < blockTotal && in.status() == QDataStream::Ok; ++b) {
        QTextFormat blockFormat, charFormat;
        quint32 fragments = 0;
        in >> blockFormat >> charFormat >> fragments;
        MirrorBlock block{blockFormat.toBlockFormat(), charFormat.toCharFormat(), {}};
        for (quint32 f = 0; f < fragments && in.status() == QDataStream::Ok; ++f) {
            QString text;
            QTextFormat format;
            in >> text >> format;
            block.fragments.append({text, format.toCharFormat()});
        }
        patch->blocks.append(std::move(block));
    }
    quint32 images = 0;
    in >> images;
    for (quint32 i = 0; i < images && in.status() == QDataStream::Ok; ++i) {
        QString name;
        QVariant image;
        in >> name >> image;
        patch->images.insert(name, image);
    }
    // The payload must be read exactly to its end; trailing bytes make the record invalid.
    return in.status() == QDataStream::Ok && in.atEnd();
}

} // namespace

// The hash covers the raw UTF-16 text, paragraph separators and object characters included, so two
// documents with the same counts but different text still differ.
DocumentFingerprint FingerprintOf(const QTextDocument *doc) {
    const QString text = doc->toRawText();
    return {doc->characterCount(), doc->blockCount(),
            ContentHash(QByteArrayView(reinterpret_cast<const char *>(text.utf16()),
                                       text.size() * qsizetype(sizeof(char16_t))))};
}

QByteArray JournalFrame(const QByteArray &payload) {
    QByteArray frame(kFrameHead, Qt::Uninitialized);
    qToLittleEndian(quint32(payload.size()), frame.data());
    qToLittleEndian(crcOf(payload.constData(), payload.size()), frame.data() + 4);
    return frame + payload;
}

QByteArray JournalHeaderRecord(const JournalBase &base) {
    return JournalFrame(encode([&base](QDataStream &out) {
        // The base kind is stored as one byte; ParseJournal accepts only the Note and Copy values.
        out << kHeader << kVersion << quint8(base.kind) << base.contentHash << base.fingerprint;
    }));
}

QByteArray JournalChangeRecord(const DocumentPatch &patch, const QDateTime &time,
                               QSet<QString> *imagesWritten) {
    return JournalFrame(encode([&](QDataStream &out) {
        out << kChange << qint64(time.toMSecsSinceEpoch()) << qint32(patch.from)
            << qint32(patch.removed) << qint32(patch.added) << qint32(patch.characterCount)
            << qint32(patch.blockCount) << quint32(patch.blocks.size());
        for (const MirrorBlock &block : patch.blocks) {
            out << QTextFormat(block.format) << QTextFormat(block.charFormat)
                << quint32(block.fragments.size());
            for (const MirrorFragment &fragment : block.fragments)
                out << fragment.text << QTextFormat(fragment.format);
        }
        // Only images whose names are not yet in the set are written, and each one written is
        // added to it. Later records name them without their data, so one set must serve the whole
        // life of one journal file.
        QList<QString> images;
        for (auto it = patch.images.cbegin(); it != patch.images.cend(); ++it) {
            if (!imagesWritten->contains(it.key()))
                images.append(it.key());
        }
        out << quint32(images.size());
        for (const QString &name : images) {
            out << name << patch.images.value(name);
            imagesWritten->insert(name);
        }
    }));
}

QByteArray JournalRecordFor(const QTextDocument *after, const DocumentPatch &patch,
                            const QDateTime &time, QSet<QString> *imagesWritten) {
    // Typing, the most frequent change by far, is written as the text typed alone rather than
    // the whole paragraph it went into.
    if (patch.removed == 0 && patch.added > 0) {
        const QTextFragment run = runHolding(after, patch.from, patch.added);
        if (run.isValid()) {
            const QString text = run.text().mid(patch.from - run.position(), patch.added);
            QTextCharFormat format;
            // The run's format is merged into a fresh one with its object index cleared, so it
            // does not point at an object of the document it was taken from.
            format.merge(run.charFormat());
            format.setObjectIndex(-1);
            return JournalFrame(encode([&](QDataStream &out) {
                out << kTyped << qint64(time.toMSecsSinceEpoch()) << qint32(patch.from) << text
                    << QTextFormat(format) << qint32(patch.characterCount)
                    << qint32(patch.blockCount);
            }));
        }
    }
    return JournalChangeRecord(patch, time, imagesWritten);
}

ParsedJournal ParseJournal(const QByteArray &bytes) {
    ParsedJournal journal;
    qsizetype at = 0;
    // Fewer than 8 trailing bytes cannot hold a frame head and are left unread.
    while (bytes.size() - at >= kFrameHead) {
        const quint32 length = qFromLittleEndian<quint32>(bytes.constData() + at);
        const quint32 crc = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (length > quint64(bytes.size() - at - kFrameHead))
            break; // cut short
        const QByteArray payload = bytes.mid(at + kFrameHead, length);
        if (crcOf(payload.constData(), payload.size()) != crc)
            break; // damaged
        // The first whole frame must be a valid header; if it is not, the whole journal is
        // dropped, not just the header.
        if (!journal.valid) {
            QDataStream in(payload);
            in.setVersion(kStreamVersion);
            quint8 type = 0, version = 0, kind = 0;
            in >> type >> version >> kind >> journal.base.contentHash >> journal.base.fingerprint;
            if (type != kHeader || version != kVersion || in.status() != QDataStream::Ok ||
                (kind != quint8(JournalBase::Kind::Note) &&
                 kind != quint8(JournalBase::Kind::Copy)))
                return ParsedJournal();
            journal.base.kind = JournalBase::Kind(kind);
            journal.valid = true;
        } else {
            // Change payloads are kept undecoded; ReplayJournal decodes each one as it repeats it.
            journal.changes.append(payload);
        }
        at += kFrameHead + length;
    }
    return journal;
}

int ReplayJournal(const ParsedJournal &journal, QTextDocument *doc, QDateTime *lastTime) {
    // A change applied only in part would leave text in a state it never had: each change is
    // one undo step, taken back when the document does not come out as it was then.
    const bool undo = doc->isUndoRedoEnabled();
    // Undo is switched on for the replay so that a change that does not fit can be taken back.
    doc->setUndoRedoEnabled(true);
    int applied = 0;
    for (const QByteArray &payload : journal.changes) {
        DocumentPatch patch;
        TypedText typed;
        QDateTime time;
        bool fits = false;
        // The typed form is tried first; its type byte check sends change records to decodeChange,
        // and a payload that is neither ends the replay.
        if (decodeTyped(payload, &typed, &time))
            fits = applyTyped(doc, typed);
        else if (decodeChange(payload, &patch, &time))
            fits = ApplyPatch(doc, patch);
        else
            break;
        if (!fits) {
            // The undo happens only when the change recorded a step; a failed typed record whose
            // position was out of range inserted nothing.
            if (doc->availableUndoSteps() > 0)
                doc->undo();
            break;
        }
        // Clearing the stacks after each accepted change keeps a later undo from reaching into it.
        doc->clearUndoRedoStacks();
        ++applied;
        if (lastTime)
            *lastTime = time;
    }
    // The caller's undo setting is restored whatever the outcome.
    doc->setUndoRedoEnabled(undo);
    return applied;
}
