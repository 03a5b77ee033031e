#pragma once

#include <QIcon>
#include <QImage>

// The 17 pictures of the editor toolbar, numbered 1-17: the desktop's icon theme where it has
// a matching icon, else a drawing of our own.
QIcon ToolbarPicture(int number);

// The save toggle's picture: the floppy disk (picture 6) while pressed (QIcon::On), the same
// disk struck through while released (QIcon::Off).
QIcon SaveTogglePicture();

// The drawing of picture 1-17 as a 16x16 bitmap with magenta (#FF00FF) background.
QImage DrawnToolbarBitmap(int number);

// A bitmap whose magenta (#FF00FF) pixels become transparent.
QImage MagentaTransparent(const QImage &bitmap);
