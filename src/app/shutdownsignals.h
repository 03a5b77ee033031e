#pragma once

class QWidget;

// SIGTERM, SIGINT and the end of the desktop session close `window` normally, so its
// shut-down sequence runs and the current document is saved.
void CloseOnTerminationSignals(QWidget *window);

// True once a signal or the end of the desktop session started the shut-down: nobody is
// there to answer a message box.
bool ShutdownIsUnattended();
