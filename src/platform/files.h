// Whole writes and copies on POSIX file descriptors.
#pragma once

#include <cstddef>

namespace quill {

// Writes all length bytes to fd, retrying after interruptions and partial writes.
// False on an error or when nothing more can be written (a full disk, a file-size limit).
bool write_all(int fd, const char *bytes, std::size_t length);

// Copies everything from the position of `from` to its end onto `to`; false on an error.
bool copy_all(int from, int to);

}  // namespace quill
