#pragma once

class QWidget;

// Puts a window into or out of the always-on-top band, keeping its position and size.
void SetTopMost(QWidget *window, bool onTop);
