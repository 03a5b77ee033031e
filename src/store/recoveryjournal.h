#pragma once

#include "store/documentmirror.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

class QTextDocument;

// The journal of a crash copy: the edits made since the copy's base, one record per change of
// the document, appended as they happen, so that a crash loses only the last moments of typing
// instead of everything since the last full copy. The base is either the note's file itself (no
// full copy written yet) or the copy's content file; a new full copy starts a new journal.
//
// On disk a journal is a run of records, each its payload's length (4 bytes, little-endian),
// the CRC-32 of the payload (4 bytes) and the payload. The first record names the base. A record
// cut short by a crash, or damaged, ends the journal: what follows it is never read, so a
// restore shows the edits in the order they were made, up to the last one written whole.

// What identifies a document's content well enough to apply changes by position: its size in
// characters and paragraphs and a digest of its text.
struct DocumentFingerprint {
    int characters = 0;
    int blocks = 0;
    QByteArray textHash;
    bool operator==(const DocumentFingerprint &) const = default;
};
DocumentFingerprint FingerprintOf(const QTextDocument *doc);

struct JournalBase {
    enum class Kind : quint8 { Note = 1, Copy = 2 };
    Kind kind = Kind::Note;
    QByteArray contentHash;          // ContentHash of the base file's bytes
    DocumentFingerprint fingerprint; // of the document the base file reads as
};

// One record as it is written: length, checksum, payload.
QByteArray JournalFrame(const QByteArray &payload);

// The first record of a journal.
QByteArray JournalHeaderRecord(const JournalBase &base);

// A change's record, made at `time`. Pictures whose names are in `imagesWritten` were written
// by an earlier record of the same journal and are left out; those written now are added.
QByteArray JournalChangeRecord(const DocumentPatch &patch, const QDateTime &time,
                               QSet<QString> *imagesWritten);

// The record of a change, taken from `after`, the document the change made: the text typed
// alone when the change added text to one run of a paragraph, else the change's paragraphs.
QByteArray JournalRecordFor(const QTextDocument *after, const DocumentPatch &patch,
                            const QDateTime &time, QSet<QString> *imagesWritten);

// A journal read from disk: its base and the changes up to the first record that is cut short
// or damaged.
struct ParsedJournal {
    bool valid = false; // it has a whole first record naming a base
    JournalBase base;
    QList<QByteArray> changes; // the change records' payloads, in order
};
ParsedJournal ParseJournal(const QByteArray &bytes);

// Repeats the journal's changes on `doc`, which holds the base. Stops at the first change that
// does not fit the document as it then is. Returns how many were applied; `lastTime` takes the
// time of the last one applied.
int ReplayJournal(const ParsedJournal &journal, QTextDocument *doc, QDateTime *lastTime = nullptr);
