#pragma once

#include "export/noteexport.h"

#include <QString>
#include <QStringList>

// A folder of notes as one PDF, for printing a whole branch.

// The notes below `folder` in the tree's order: its subfolders first, each with everything
// below it, then its own notes, each group in the order of its names (store/nameorder.h).
// Hidden files are no notes; a folder reached twice through links is walked once.
QStringList NotesInTreeOrder(const QString &folder);

// A note's heading in the folder's PDF: its path from the exported folder's own name on
// ("Работа/Планы/май.rtf").
QString NoteHeading(const QString &folder, const QString &note);

// Writes every note below `folder` into one PDF at `path`, in tree order, each starting a
// new page under its heading. A note that cannot be read is left out and named in
// `skipped` with the reason. Written through the atomic writer: on failure an older file at
// `path` is left whole and `error` says why.
bool ExportFolderPdf(const QString &folder, const QString &path, const PageSetup &page,
                     QString *error = nullptr, QStringList *skipped = nullptr);
