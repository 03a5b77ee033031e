#pragma once

#include <QByteArray>
#include <QString>

// A file's bytes, or "<missing>" when it cannot be read (so a missing file never equals an
// expected empty one).
QByteArray readFile(const QString &path);

// Writes a file whole, making its folders; a failed write fails the calling test.
void writeFile(const QString &path, const QByteArray &bytes = QByteArray());
