#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// How the desktop knows Quillo, and where a copy finds the files that ship with it.

// The desktop entry's id (reverse-DNS). It names the desktop entry (so docks group the window
// under it), the icon in the icon theme and the AppStream component.
QString DesktopFileId();

// The folder of the program's icon in the resources built into it, with a trailing "/":
// "<size>.png" for 16, 24, 32, 48, 64, 128 and 256 pixels, the same pictures the icon theme
// gets at install.
inline constexpr char ProgramIconFolder[] = ":/quillo/icons/";

// The program's icon at every size it ships, for the window and the tray.
QIcon ProgramIcon();

// The folder of the files an installed copy ships (<prefix>/share/quillo/, reached from the
// executable's folder <prefix>/bin/), with a trailing "/", when `executableFolder` belongs to an
// installed copy; empty for a build folder or a portable copy, which have no such folder.
QString InstalledDataFolder(const QString &executableFolder);

// The folder of the running executable.
QString ExecutableFolder();

// Where shipped files (the button sounds, named "./resources/<name>") are looked for: an installed
// copy's data folder, else the executable's own folder (the build folder or a portable copy).
QStringList ShippedFileFolders();
