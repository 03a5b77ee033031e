#pragma once

class QWidget;

// From now on SIGTERM, SIGINT and SIGHUP no longer end the program at once: they are kept
// until CloseOnTerminationSignals answers them, so a signal during the start-up still gets
// the whole shut-down once the window is up.
void CatchTerminationSignals();

// SIGTERM, SIGINT and the end of the desktop session close `window` normally, so its
// shut-down sequence runs and the current document is saved.
void CloseOnTerminationSignals(QWidget *window);

// True once a signal or the end of the desktop session started the shut-down: nobody is
// there to answer a message box.
bool ShutdownIsUnattended();
