#pragma once

#include <QIcon>

// The pictures of the template windows: the desktop's icon where its theme has one, else a
// drawing of our own.
// Apply a font template, insert a separator: a green arrow pointing right.
QIcon ApplyTemplatePicture();
// Edit a template: a pencil.
QIcon EditTemplatePicture();
