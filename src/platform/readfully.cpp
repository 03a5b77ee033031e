/*
 * Gathers up to size bytes from a descriptor in as many reads as it takes, retrying interrupted
 * calls.
 */
#include "platform/readfully.h"

#include <cerrno>
#include <unistd.h>

bool ReadFully(int fd, char *buffer, qsizetype size, qsizetype *got, qint64 offset) {
    *got = 0;
    while (*got < size) {
        const size_t wanted = size_t(size - *got);
        const ssize_t n = offset < 0 ? ::read(fd, buffer + *got, wanted)
                                     : ::pread(fd, buffer + *got, wanted, off_t(offset + *got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // Zero bytes means the file ended: a short count, still true.
        if (n == 0)
            break;
        *got += n;
    }
    return true;
}
