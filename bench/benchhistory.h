#pragma once

// A note with a long history: `saves` saves of an RTF note of about `bytes` bytes through the
// editor's save path, each changing one word somewhere in it.

#include "history/notehistory.h"
#include "rtfgen.h"
#include "store/opendocument.h"
#include "store/paths.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

inline QByteArray BenchRtfOfSize(qint64 bytes) {
    const int per = int(GenerateBenchDocument(200).rtf.size() / 200) + 1;
    return GenerateBenchDocument(int(bytes / per) + 1).rtf;
}

// Replaces the word at about the middle of block `block` by `word`.
inline void ChangeOneWord(QTextDocument *doc, int block, const QString &word) {
    const QTextBlock b = doc->findBlockByNumber(block % doc->blockCount());
    QTextCursor c(b);
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, b.length() / 2);
    c.select(QTextCursor::WordUnderCursor);
    c.insertText(word);
}

inline void BuildBenchHistory(NoteHistory *history, const QString &path, qint64 bytes, int saves) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(BenchRtfOfSize(bytes));
    file.close();
    OpenDocument document;
    document.setReplacedContentKeeper(history);
    document.setPath(path);
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    document.load(path, &doc);
    quint32 seed = 7;
    for (int i = 0; i < saves; ++i) {
        seed = seed * 1664525u + 1013904223u;
        ChangeOneWord(&doc, int(seed >> 8), QStringLiteral("слово%1").arg(i));
        document.save(&doc, QDateTime::currentDateTime());
    }
    history->waitForIdle();
}
