/*
 * Loops over POSIX read and write until everything is moved, with copy_all passing each chunk it
 * reads on to write_all.
 */
#include "platform/files.h"

#include <cerrno>
#include <unistd.h>

namespace quill {

bool write_all(int fd, const char *bytes, std::size_t length) {
    while (length > 0) {
        ssize_t done = write(fd, bytes, length);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        // A write of 0 with bytes still left counts as failure, since retrying it might loop
        // forever.
        if (done <= 0) {
            return false;
        }
        bytes += done;
        length -= static_cast<std::size_t>(done);
    }
    return true;
}

bool copy_all(int from, int to) {
    char buffer[65536];
    for (;;) {
        ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0;
        }
        if (!write_all(to, buffer, static_cast<std::size_t>(got))) {
            return false;
        }
    }
}

}  // namespace quill
