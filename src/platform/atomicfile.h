#pragma once

#include <QByteArray>
#include <QString>

// Every file Quillo writes goes through here. The bytes go to a new file with a short hidden
// name of its own in the same folder (so a name of any length the file system accepts can be
// written), every write, the flush to the disk and the close are checked, and only a complete
// file is renamed over `path`. A full disk, a read-only folder or a crash therefore leaves
// either the old content or the new one, never a part. An existing file keeps its
// permissions; a symbolic link stays a link and its target is written. On failure `path` is
// untouched and `error` holds the system's reason.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);
