#pragma once

#include <QString>

// Path forms of the store. Every path uses "/" as its separator; folder keys and the
// program folder end with "/".

enum class DocumentKind { RichText, Text };

// A build folder holds this file; the executable there is not a portable copy.
inline constexpr char BuildFolderMarkName[] = "CMakeCache.txt";

// What the program folder is chosen from.
struct ProgramFolderPlaces {
    QString quilloHome;       // $QUILLO_HOME
    QString executableFolder; // the running executable's folder
    QString dataHome;         // $XDG_DATA_HOME
    QString homeFolder;       // the user's home folder
};

// The program folder, always with a trailing "/": `quilloHome` when set; else the
// executable's folder when it is writable, is not an installed copy's and is not a build
// folder (a portable copy); else `dataHome`/quillo/ (`homeFolder`/.local/share/quillo/ when
// `dataHome` is empty). A build folder is not a portable copy, so a `rm -rf build` never
// takes notes with it.
QString ChooseProgramFolder(const ProgramFolderPlaces &places);

// ChooseProgramFolder() for this process: $QUILLO_HOME, $XDG_DATA_HOME and $HOME.
QString ProgramFolder();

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
