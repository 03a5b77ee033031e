#pragma once

#include <QString>

// Starting with the desktop session: an XDG autostart entry
// $XDG_CONFIG_HOME/autostart/Quillo.desktop whose Exec names the running executable by its
// full path in double quotes. Autostart is on when the file exists with a non-empty Exec.
QString AutostartEntryPath();
bool IsAutostartOn();
// Both fail silently, as the menu mark follows the command regardless.
void EnableAutostart();
void DisableAutostart();

// The Exec value that starts `executable`: quoted by the desktop-entry rules, so that spaces,
// quotes, backslashes, "%" and "$" in the path reach the program unchanged.
QString AutostartExecValue(const QString &executable);
