#pragma once

#include "platform/programfolder.h"

#include <QString>

// Path forms of the store. Every path uses "/" as its separator; folder keys and the
// program folder end with "/".

enum class DocumentKind { RichText, Text };

// ProgramFolder() followed by "UserFiles/": the root item of the tree.
QString UserFilesFolder();

// The path from "UserFiles" on, for a path in the store of this program folder
// (ProgramFolder() followed by "UserFiles", compared case-sensitively); any other path
// unchanged.
QString DisplayPath(const QString &path);

// The path up to and including the separator before the last part (a trailing "/" is
// passed over); empty when there is none.
QString ParentPath(const QString &path);

// The last part of the path, with its trailing "/" if it has one; the whole path when
// there is no separator before it.
QString LastPathPart(const QString &path);

// A node key names a folder exactly when it ends with "/". An empty key (no node, or the
// placeholder child of an unlisted folder) is no folder.
bool IsFolderKey(const QString &key);

// RichText for names ending in ".rtf" or ".zotix" (any case); Text for everything else.
DocumentKind DocumentKindOf(const QString &path);

// Accepts "\" as a separator too (old list files) and gives the "/" form.
QString NormalizeSeparators(const QString &path);
