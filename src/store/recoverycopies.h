#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Crash copies: while a note has unsaved edits, what the editor holds is kept in the hidden
// folder ".recovery" of the program folder, so a crash, a power cut or a kill loses nothing
// typed. A copy is two files: its content, in the note's own kind (RTF, or plain text in the
// note's encoding and line ending), and a small description naming the note. They are gone
// once the note is saved or its edits are dropped on purpose; a copy found at start-up is
// offered to the user, who restores it into the note, keeps it beside it or discards it.
// (The "Recovered" folder is another thing: where a save puts text its note cannot take; in
// code it is the rescue folder, RescueFolder() in documentio.h.)

QString RecoveryCopiesFolder();

// What a copy's description holds.
struct RecoveryCopyInfo {
    QString id;                    // names the copy's files; one copy per open note
    QString notePath;              // the note the edits belong to
    QByteArray encoding = "UTF-8"; // plain text: the form the note is written in
    bool bom = false;
    QByteArray lineEnding = "\n";
    QByteArray baseHash; // of the note's content the edits started from
    QDateTime time;      // when the copy was written
};

// The copy's content file: its id with the note's extension, so it has the note's kind.
QString RecoveryContentPath(const QString &id, const QString &notePath);

// The copy's journal, in the folder "journals" beside the copies: the edits since its content
// file was written (or, before there is one, since the note's content as it was read, kept
// there too, so that another program changing the note meanwhile leaves it; see
// recoveryjournal.h). The folder is made with the copy's description.
QString RecoveryJournalPath(const QString &id);
QString RecoveryJournalBasePath(const QString &id);

// Writes a copy through the atomic writer: the description, then the content. A content file
// of the same id under another extension (the note changed its kind) is removed afterwards.
bool WriteRecoveryCopyFiles(const RecoveryCopyInfo &info, const QByteArray &content,
                            QString *error = nullptr);

// Writes only the description (a copy whose content is, so far, the note and its journal).
bool WriteRecoveryCopyInfo(const RecoveryCopyInfo &info, QString *error = nullptr);

// Removes the files of a copy; a missing file is no error.
void RemoveRecoveryCopyFiles(const QString &id);

// Where the first line of a copy's text differs from the note's: the line number from 1 (0 when
// the texts are equal) and both lines ("" past a text's end).
struct FirstDifference {
    int line = 0;
    QString copyLine;
    QString noteLine;
};
FirstDifference FirstDifferingLine(const QString &copyText, const QString &noteText);

// A copy found on disk, and what became of its note since.
struct RecoveryCopy {
    enum class Note { Unchanged, Changed, Missing };
    RecoveryCopyInfo info;
    QString contentPath;
    Note note = Note::Unchanged;
    FirstDifference difference;
};

// The copy's content as it stands: its content file, or the note the journal starts from,
// with the journal's edits repeated on it (in the note's kind and form). A journal that does
// not belong to the content found (older than it, or another copy's) is passed over; one cut
// short or damaged counts up to its last whole record. `time` takes the time of the last edit
// repeated, when there was one. False when there is nothing to offer.
bool ReadRecoveryCopyContent(const RecoveryCopy &copy, QByteArray *content,
                             QDateTime *time = nullptr, QString *error = nullptr);

// Every complete copy in the folder except those named (the ones this run keeps), oldest first.
QList<RecoveryCopy> ListRecoveryCopies(const QStringList &exceptIds = {});
// Whether there is one, without reading the copies and their notes.
bool HasRecoveryCopies(const QStringList &exceptIds = {});

struct RecoveryOutcome {
    bool ok = false;
    QString path;  // the file kept or made beside the note
    QString error; // the system's reason of a failure
};

// Writes the copy into its note. A note changed since the copy's edits started from it holds
// text the copy lacks: its file is kept beside it first, as
// "name (до восстановления YYYY-MM-DD HH-MM-SS).ext" (`now`); `path` names it, empty when
// nothing was kept (the note was still the edits' start, or held the copy already). The copy is
// removed once it is in the note; on failure it stays.
RecoveryOutcome RestoreRecoveryCopy(const RecoveryCopy &copy, const QDateTime &now);

// Writes the copy as a new note beside its note, "name (восстановлено YYYY-MM-DD HH-MM-SS).ext"
// (the copy's time), making the note's folder again when it is gone. The copy is then removed.
RecoveryOutcome KeepRecoveryCopyBeside(const RecoveryCopy &copy);
