#pragma once

class QWidget;

// SIGTERM, SIGINT and the end of the desktop session close `window` normally, so its
// shut-down sequence runs and the current document is saved.
void CloseOnTerminationSignals(QWidget *window);
