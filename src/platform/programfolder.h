#pragma once

#include <QString>

// Where Quillo keeps its notes and settings: the program folder.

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
