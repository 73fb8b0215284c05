/*
 * Gives the edit-buffer tests two views of the same global buffer: the lines as fetchline returns
 * them, and the blocks as lnum and blkget show them. load writes bytes to a file and starts the
 * buffer from it; the inspecting functions then read whatever buffer is current. store_consistent
 * recounts the newlines in the blocks and holds the result against lnum and nlines. run_child
 * forks, so changes its body makes to variables stay in the child, and only the status and the
 * captured output come back.
 */
#include "buffer_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "buffer/misc.h"
#include "buffer/tmp.h"

namespace quill::test {

std::string buffer_text() {
    std::string text;
    for (std::int32_t l = 1; l <= nlines; l++) {
        text += fetchline(l);
        text += '\n';
    }
    return text;
}

std::vector<std::string> buffer_lines() {
    std::vector<std::string> lines;
    for (std::int32_t l = 1; l <= nlines; l++) {
        lines.emplace_back(fetchline(l));
    }
    return lines;
}

int blocks_in_use() {
    int count = 0;
    // Blocks count from 1 and the entry after the last one holds LNUM_END, so LNUM_END in lnum[1]
    // gives 0.
    while (lnum[count + 1] != LNUM_END) {
        count++;
    }
    if (count != blk_last()) {
        ADD_FAILURE() << "lnum has " << count << " blocks, the header " << blk_last();
    }
    return count;
}

::testing::AssertionResult store_consistent() {
    std::int32_t total = 0;
    int blocks = blocks_in_use();
    for (int i = 1; i <= blocks; i++) {
        BLK copy = *blkget(i);
        // A full block without a NUL yields BLKSIZE here and is refused below, so at least one
        // padding byte is required.
        std::size_t length = strnlen(copy.c, BLKSIZE);
        if (length == 0 || length >= BLKSIZE) {
            return ::testing::AssertionFailure()
                   << "block " << i << " holds " << length << " bytes";
        }
        if (copy.c[length - 1] != '\n') {
            return ::testing::AssertionFailure() << "block " << i << " ends inside a line";
        }
        for (std::size_t j = length; j < BLKSIZE; j++) {
            if (copy.c[j] != '\0') {
                return ::testing::AssertionFailure() << "block " << i << " not NUL-padded";
            }
        }
        total += static_cast<std::int32_t>(std::count(copy.c, copy.c + length, '\n'));
        // lnum[i] is a running total, the number of the last line in block i: blocks of 3 and 2
        // lines need 3 and 5.
        if (lnum[i] != total) {
            return ::testing::AssertionFailure()
                   << "lnum[" << i << "] is " << lnum[i] << ", the text says " << total;
        }
    }
    if (total != nlines) {
        return ::testing::AssertionFailure() << "nlines " << nlines << ", the text has " << total;
    }
    return ::testing::AssertionSuccess();
}

std::string load(const TempDir &dir, const std::string &name, const std::string &bytes) {
    std::string path = dir.file(name);
    write_file(path, bytes);
    tmpstart(path.c_str());
    return path;
}

ChildResult run_child(const std::function<void()> &body) {
    // Output still buffered at the fork would be copied into the child and written twice.
    std::fflush(nullptr);
    char captured[] = "/tmp/quill-child-XXXXXX";
    int out = mkstemp(captured);
    ChildResult result;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out, 1);
        dup2(out, 2);
        body();
        // _exit does not flush stdio, so without this the body's printf output would be lost.
        std::fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by signal 9 reports 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.output = read_file(captured);
    close(out);
    unlink(captured);
    return result;
}

}  // namespace quill::test
