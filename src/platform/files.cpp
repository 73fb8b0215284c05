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
        if (done <= 0) {
            return false;
        }
        bytes += done;
        length -= static_cast<std::size_t>(done);
    }
    return true;
}

}  // namespace quill
