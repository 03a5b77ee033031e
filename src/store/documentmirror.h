#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QTextFormat>
#include <QVariant>

class QTextDocument;

// A second copy of the editor's document, kept equal to it by repeating each change, so that a
// thread of its own can write the copy out while the user goes on typing. A change travels as
// the whole paragraphs it touched, with their text, character and paragraph formats and the
// pictures they show: what a document file keeps. Lists are not carried (the files do not keep
// them) and neither are tables: a document with a table cannot be mirrored.

struct MirrorFragment {
    QString text;
    QTextCharFormat format;
};

struct MirrorBlock {
    QTextBlockFormat format;
    QTextCharFormat charFormat; // the paragraph's own character format (its empty-line look)
    QList<MirrorFragment> fragments;
};

// One change of the document as QTextDocument::contentsChange reported it, with the paragraphs
// that now cover it.
struct DocumentPatch {
    int from = 0;
    int removed = 0;
    int added = 0;
    // The document after the change, to check the mirror against.
    int characterCount = 0;
    int blockCount = 0;
    QList<MirrorBlock> blocks;
    QHash<QString, QVariant> images; // the pictures the blocks show, by resource name
};

// True when every change of `doc` can be carried by a patch (it holds no table or other frame).
bool CanMirror(const QTextDocument *doc);

// The paragraphs of `doc` that a change at `from` (`removed` characters replaced by `added`)
// touched, taken from the document after the change. Costs what those paragraphs hold, not
// what the document holds.
DocumentPatch TakePatch(const QTextDocument *doc, int from, int removed, int added);

// Repeats the change on `mirror`, which was equal to the document before it. False when the
// mirror does not come out as the document was (it can no longer be trusted).
bool ApplyPatch(QTextDocument *mirror, const DocumentPatch &patch);
