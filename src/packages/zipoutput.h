#pragma once

#include <QByteArray>

struct zip_source;
struct zip_error;

// A libzip source that writes an archive into the file at `path` (which exists) through a
// buffer: libzip writes each entry's header, its data, then goes back to complete the header,
// and for small entries all of that happens in memory instead of costing system calls per
// entry. Null with `error` set when the source cannot be made.
zip_source *BufferedArchiveTarget(const QByteArray &path, zip_error *error);
