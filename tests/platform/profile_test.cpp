/*
 * Checks reading and writing of INI settings through the private-profile calls. The fixture points
 * the profile code at a config folder inside a temporary directory and resets that choice
 * afterwards, since the tests share one process. A test writes with WritePrivateProfileString,
 * then looks at the value read back or at the exact text of the file, which also shows what
 * happened to lines nobody asked to change. The last test works without the fixture because it
 * needs the folder derived from the environment.
 */
#include "platform/profile.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/fixture.h"

namespace quill {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { profile_set_folder(dir.file("config")); }
    void TearDown() override { profile_reset(); }

    // The fallback "-" lets a test tell a missing key from one stored with an empty value. The
    // buffer has room for 255 characters and the terminator, so longer values can't be compared
    // through this helper.
    std::string text(const char *section, const char *key, const char *fallback = "-") {
        char buffer[256];
        GetPrivateProfileString(section, key, fallback, buffer, sizeof buffer, "quill.ini");
        return buffer;
    }
    std::string ini() { return dir.file("config/quill.ini"); }

    TempDir dir;
};

TEST_F(ProfileTest, MissingFileSectionOrKeyGivesTheDefault) {
    EXPECT_EQ(text("FileHistory", "File1", "(none)"), "(none)");
    EXPECT_EQ(GetPrivateProfileInt("QuillSettings", "StartupRows", 24, "quill.ini"), 24);
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "1", "quill.ini"));
    EXPECT_EQ(text("B", "x"), "-");
    EXPECT_EQ(text("A", "y"), "-");
    EXPECT_EQ(text("A", "x"), "1");
}

TEST_F(ProfileTest, ValuesComeBackExactlyAsWritten) {
    const char *values[] = {"plain", "  leading and trailing  ", "\"quoted\"", "a=b=c",
                            "",      "semi;colon [bracket]",     "tab\tinside"};
    int n = 0;
    for (const char *value : values) {
        std::string key = "Key" + std::to_string(n++);
        ASSERT_TRUE(WritePrivateProfileString("Values", key.c_str(), value, "quill.ini"));
    }
    // Reading back starts only after all the writes, so a later write that damaged an earlier
    // value would show up here.
    n = 0;
    for (const char *value : values) {
        std::string key = "Key" + std::to_string(n++);
        EXPECT_EQ(text("Values", key.c_str()), value) << "value [" << value << "]";
    }
}

TEST_F(ProfileTest, NamesIgnoreCaseAndAnUpdateKeepsEveryOtherLine) {
    write_file(dir.file("config/quill.ini"), "");  // the folder does not exist yet: no file
    // This write has to create the config folder; the hand-made file below can only be stored once
    // it exists.
    ASSERT_TRUE(WritePrivateProfileString("ENV", "HOME", "/h", "quill.ini"));
    write_file(ini(), "; my settings\n[ENV]\nHOME=/h\nthis line is not a setting\nTEMP = /t \n\n"
                      "[setopts]\nlist=1\n");
    EXPECT_EQ(text("env", "home"), "/h");
    // Spaces around a hand-written name and value are trimmed, so "TEMP = /t " reads as "/t",
    // while the line itself keeps its spaces in the file.
    EXPECT_EQ(text("ENV", "TEMP"), "/t");
    ASSERT_TRUE(WritePrivateProfileString("Env", "Home", "/new", "quill.ini"));
    ASSERT_TRUE(WritePrivateProfileString("ENV", "EXINIT", "set ai", "quill.ini"));
    ASSERT_TRUE(WritePrivateProfileString("New", "k", "v", "quill.ini"));
    // An update replaces the line where it stands and takes the caller's spelling, so HOME becomes
    // Home. A new key goes after the last non-blank line of its section, before the blank line,
    // and a new section goes to the end of the file.
    EXPECT_EQ(read_file(ini()), "; my settings\n[ENV]\nHome=/new\nthis line is not a setting\n"
                                "TEMP = /t \nEXINIT=set ai\n\n[setopts]\nlist=1\n[New]\nk=v\n");
}

TEST_F(ProfileTest, NullValueRemovesTheKeyAndNullKeyTheSection) {
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "1", "quill.ini"));
    ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", "quill.ini"));
    ASSERT_TRUE(WritePrivateProfileString("B", "z", "3", "quill.ini"));
    ASSERT_TRUE(WritePrivateProfileString("A", "x", nullptr, "quill.ini"));
    EXPECT_EQ(text("A", "x"), "-");
    EXPECT_EQ(text("A", "y"), "2");
    ASSERT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, "quill.ini"));
    EXPECT_EQ(read_file(ini()), "[B]\nz=3\n");
}

TEST_F(ProfileTest, IntegersAndBufferLimits) {
    struct {
        const char *stored;
        int expected;
    } cases[] = {
        {"42", 42}, {"-12", -12}, {"  7 rows", 7}, {"abc", 0}, {"99999999999", 2147483647}};
    for (const auto &c : cases) {
        ASSERT_TRUE(WritePrivateProfileString("N", "v", c.stored, "quill.ini"));
        EXPECT_EQ(GetPrivateProfileInt("N", "v", 5, "quill.ini"), c.expected) << c.stored;
    }
    ASSERT_TRUE(WritePrivateProfileString("S", "v", "abcdefgh", "quill.ini"));
    char small[4];
    // The result counts the characters copied without the terminator: four bytes hold "abc" and
    // the null, so 3 comes back.
    EXPECT_EQ(GetPrivateProfileString("S", "v", "", small, sizeof small, "quill.ini"), 3);
    EXPECT_STREQ(small, "abc");
}

TEST_F(ProfileTest, ALineBreakEndsAValueSoNoOtherKeyCanBeInjected) {
    ASSERT_TRUE(
        WritePrivateProfileString("ENV", "HOME", "/h\n[ENV]\nEXINIT=!rm -rf x", "quill.ini"));
    // The value is cut at the first line break. Written whole, its later lines would be read as a
    // second ENV section with an EXINIT key.
    EXPECT_EQ(text("ENV", "HOME"), "/h");
    EXPECT_EQ(text("ENV", "EXINIT"), "-");
}

TEST_F(ProfileTest, TwoWritersAtOnceKeepBothTheirKeys) {
    constexpr int WRITERS = 4;
    constexpr int KEYS = 25;
    for (int w = 0; w < WRITERS; w++) {
        // Each child is a separate process, so only locking that works between processes can keep
        // one child's read and rewrite of the file from losing another's keys.
        if (fork() == 0) {
            for (int k = 0; k < KEYS; k++) {
                std::string key = std::string("w") + std::to_string(w) + "k" + std::to_string(k);
                if (!WritePrivateProfileString("Shared", key.c_str(), "x", "quill.ini")) {
                    _exit(1);
                }
            }
            // _exit skips destructors and exit handlers, so a child doesn't run the fixture's
            // cleanup or carry on with the remaining tests.
            _exit(0);
        }
    }
    for (int w = 0; w < WRITERS; w++) {
        int status = 0;
        // Children are collected in whatever order they finish. A status of 0 means a normal exit
        // with code 0, so a failed write or a crash in a child fails the test.
        wait(&status);
        EXPECT_EQ(status, 0);
    }
    for (int w = 0; w < WRITERS; w++) {
        for (int k = 0; k < KEYS; k++) {
            std::string key = std::string("w") + std::to_string(w) + "k" + std::to_string(k);
            EXPECT_EQ(text("Shared", key.c_str()), "x") << key;
        }
    }
}

TEST_F(ProfileTest, AFailedWriteLeavesTheOldFile) {
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "1", "quill.ini"));
    ASSERT_EQ(mkdir((ini() + ".lock.d").c_str(), 0700), 0);
    // A directory can't be renamed over a regular file, so a lock file left by the first write has
    // to go first. With a directory at the lock's path the lock can't be opened for writing, and
    // the next write must fail.
    unlink((ini() + ".lock").c_str());
    ASSERT_EQ(rename((ini() + ".lock.d").c_str(), (ini() + ".lock").c_str()), 0);
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", "quill.ini"));
    EXPECT_EQ(read_file(ini()), "[A]\nx=1\n");
}

TEST_F(ProfileTest, ALinkedSettingsFileStaysALink) {
    ASSERT_EQ(mkdir(dir.file("config").c_str(), 0700), 0);
    write_file(dir.file("dotfiles.ini"), "[A]\nx=1\n");
    ASSERT_EQ(symlink(dir.file("dotfiles.ini").c_str(), ini().c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", "quill.ini"));
    struct stat info;
    // lstat looks at the link itself, where stat would follow it and report the target. Replacing
    // the path with a new file would lose the link and leave dotfiles.ini without the new key.
    ASSERT_EQ(lstat(ini().c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(read_file(dir.file("dotfiles.ini")), "[A]\nx=1\ny=2\n");
}

TEST(ProfilePath, TheSettingsFolderFollowsXdgConfigHomeThenHome) {
    profile_reset();
    const char *saved_config = std::getenv("XDG_CONFIG_HOME");
    const char *saved_home = std::getenv("HOME");
    // The values are copied because setenv and unsetenv may invalidate what getenv returned. The
    // old pointers are used later only to tell unset from empty.
    std::string config = saved_config != nullptr ? saved_config : "";
    std::string home = saved_home != nullptr ? saved_home : "";
    setenv("XDG_CONFIG_HOME", "/somewhere", 1);
    EXPECT_EQ(profile_path("quill.ini"), "/somewhere/quill/quill.ini");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/me", 1);
    EXPECT_EQ(profile_path("quill.ini"), "/home/me/.config/quill/quill.ini");
    // An absolute path is returned as it is, with no settings folder put before it.
    EXPECT_EQ(profile_path("/etc/x.ini"), "/etc/x.ini");
    saved_config != nullptr ? setenv("XDG_CONFIG_HOME", config.c_str(), 1)
                            : unsetenv("XDG_CONFIG_HOME");
    saved_home != nullptr ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace quill
