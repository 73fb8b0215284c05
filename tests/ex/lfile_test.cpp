/*
 * Checks how LFILE keeps a full path together with its directory and file parts, for names in the
 * root, in a folder, without a folder and for an empty name.
 */
#include <string>

#include <gtest/gtest.h>

#include "ex/lfile.h"

namespace quill {
namespace {

std::string text(const char *s) {
    return s == nullptr ? "(null)" : s;
}

TEST(Lfile, SplitsAFullPathAtItsLastSlash) {
    struct Case {
        const char *path, *dir, *file;
    } cases[] = {
        {"/home/ann/notes.txt", "/home/ann", "notes.txt"},
        {"/notes.txt", "/", "notes.txt"},
        {"notes.txt", "", "notes.txt"},
        {"docs/a.txt", "docs", "a.txt"},
    };
    for (const Case &c : cases) {
        LFILE name;
        name.set_fullpath(c.path);
        EXPECT_EQ(text(name.fullpath), c.path) << c.path;
        EXPECT_EQ(text(name.dir), c.dir) << c.path;
        EXPECT_EQ(text(name.file), c.file) << c.path;
    }
}

// The object holds a full name first, so the test shows that an empty name clears the old parts
// and does not just leave a new object null.
TEST(Lfile, EmptyNameLeavesEverythingNull) {
    LFILE name;
    name.set_fullpath("/a/b");
    name.set_file("");
    EXPECT_EQ(name.dir, nullptr);
    EXPECT_EQ(name.file, nullptr);
    EXPECT_EQ(name.fullpath, nullptr);
}

TEST(Lfile, BareNameIsPutInTheCurrentDirectory) {
    LFILE name;
    name.set_file("x.txt");
    ASSERT_NE(name.dir, nullptr);
    EXPECT_EQ(text(name.fullpath), text(name.dir) + "/x.txt");
}

}  // namespace
}  // namespace quill
