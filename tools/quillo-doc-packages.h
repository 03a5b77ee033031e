#pragma once

// Runs quillo-doc's "pack", "list" or "unpack" command (the program's own arguments) and
// gives its exit status; -1 when the arguments are no package command.
int PackageCommand(int argc, char **argv);
