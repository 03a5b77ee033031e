#pragma once

#include <QtGlobal>

// Reads `size` bytes into `buffer`, or fewer when the file ends first, going on after
// interrupted and short reads. `*got` is how many arrived. With an `offset` the bytes come
// from there and the file position stays (pread); without one they come from the position.
// False, with errno set, when the system refuses a read.
bool ReadFully(int fd, char *buffer, qsizetype size, qsizetype *got, qint64 offset = -1);
