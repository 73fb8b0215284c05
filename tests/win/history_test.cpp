/*
 * Checks the recall lists kept in quill.ini and the lookup of environment values in the same file.
 * HISTORY writes an addition to its profile section at once, so the tests can read the file back,
 * seed it before Initialize, or let two objects share a section. Slot numbers run opposite to
 * recall order: the highest number holds the newest entry, which GetDirect returns at index 0.
 */
#include "win/history.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "support/fixture.h"
#include "win/winopts.h"

namespace quill {
namespace {

using test::read_file;
using test::write_file;

class HistoryTest : public test::EditorTest {
protected:
    // The entries newest first, as GetNextBack yields them ("" for an empty slot).
    static std::vector<std::string> newest_first(HISTORY &history) {
        std::vector<std::string> result;
        for (char *entry = history.GetNextBack(1); history.count > 0;
             entry = history.GetNextBack(0)) {
            // A null met before count entries are collected stands for an empty slot and is kept
            // as an empty string. Only a null after the last slot ends the walk.
            if (entry == nullptr && result.size() == static_cast<std::size_t>(history.count)) {
                break;
            }
            result.push_back(entry != nullptr ? entry : "");
        }
        return result;
    }
    std::string ini() { return dir.file("config/quill.ini"); }
};

TEST_F(HistoryTest, AdditionsMoveToTheTopAndTheEleventhDropsTheOldest) {
    HISTORY search;
    search.Initialize(10, "SearchHistory", "Search", "quill.ini");
    search.AddToHistory("one");
    search.AddToHistory("two");
    search.AddToHistory("one");
    EXPECT_EQ(newest_first(search),
              (std::vector<std::string>{"one", "two", "", "", "", "", "", "", "", ""}));
    // Nine new texts on top of "one" and "two" make eleven distinct entries for ten slots. "two"
    // goes first because adding "one" again had moved it up.
    for (int i = 3; i <= 11; i++) {
        search.AddToHistory(("text" + std::to_string(i)).c_str());
    }
    EXPECT_STREQ(search.GetDirect(0), "text11");
    EXPECT_STREQ(search.GetDirect(8), "text3");
    EXPECT_STREQ(search.GetDirect(9), "one");  // "two", the oldest, was dropped
    EXPECT_STREQ(search.GetDirect(10), "");
}

// With four slots the newest entry is File4 and the one before it File3. The length counts bytes,
// blanks included: "/c d/e.txt" has 10.
TEST_F(HistoryTest, TheProfileFormatUsesLengthKeysAndWritesNoEmptySlot) {
    HISTORY files;
    files.Initialize(4, "FileHistory", "File", "quill.ini");
    files.AddToHistory("/a/b.txt");
    files.AddToHistory("/c d/e.txt");
    EXPECT_EQ(read_file(ini()), "[FileHistory]\nFile4Len=10\nFile4=/c d/e.txt\nFile3Len=8\n"
                                "File3=/a/b.txt\n");
}

TEST_F(HistoryTest, ReadingFollowsTheLengthKeyTheNoneValueAndTheThousandCharacterLimit) {
    std::string long_text(1200, 'x');
    write_file(ini(), "");
    // The profile calls below name just quill.ini, so the folder has to be set before them.
    profile_set_folder(dir.file("config"));
    ASSERT_TRUE(WritePrivateProfileString("SearchHistory", "Search3", "(none)", "quill.ini"));
    ASSERT_TRUE(WritePrivateProfileString("SearchHistory", "Search4Len", "3", "quill.ini"));
    ASSERT_TRUE(WritePrivateProfileString("SearchHistory", "Search4", "abcdef", "quill.ini"));
    ASSERT_TRUE(
        WritePrivateProfileString("SearchHistory", "Search5", long_text.c_str(), "quill.ini"));
    HISTORY search;
    search.Initialize(5, "SearchHistory", "Search", "quill.ini");
    // Search5 has no length key, so its 1200 characters are cut at the limit; Search4Len cuts
    // "abcdef" to three.
    EXPECT_EQ(std::string(search.GetDirect(0)), std::string(1000, 'x'));
    EXPECT_STREQ(search.GetDirect(1), "abc");
    EXPECT_STREQ(search.GetDirect(2), "");
}

TEST_F(HistoryTest, TwoInstancesKeepEachOthersAdditions) {
    HISTORY first;
    HISTORY second;
    first.Initialize(4, "FileHistory", "File", "quill.ini");
    second.Initialize(4, "FileHistory", "File", "quill.ini");
    first.AddToHistory("/one");
    second.AddToHistory("/two");
    // The first object never added "/two" itself. It can list it only by taking in the stored
    // entries before it adds its own.
    first.AddToHistory("/three");
    EXPECT_EQ(newest_first(first), (std::vector<std::string>{"/three", "/two", "/one", ""}));
    first.Initialize(9, "Other", "X", "quill.ini");  // a second Initialize changes nothing
    EXPECT_EQ(first.count, 4);
}

TEST_F(HistoryTest, EnvironmentValuesComeFromTheSettingsFileFirst) {
    setenv("QUILL_TEST_VARIABLE", "from environment", 1);
    EXPECT_STREQ(win_getenv("QUILL_TEST_VARIABLE"), "from environment");
    ASSERT_TRUE(WritePrivateProfileString("ENV", "QUILL_TEST_VARIABLE", "from file", "quill.ini"));
    EXPECT_STREQ(win_getenv("QUILL_TEST_VARIABLE"), "from file");
    // This value hides the variable although the process environment still holds it.
    ASSERT_TRUE(WritePrivateProfileString("ENV", "QUILL_TEST_VARIABLE", "**NONE**", "quill.ini"));
    EXPECT_EQ(win_getenv("QUILL_TEST_VARIABLE"), nullptr);
    unsetenv("QUILL_TEST_VARIABLE");
    // A lookup of TMP is answered from the TEMP key, while a stored LINES is not handed out.
    ASSERT_TRUE(WritePrivateProfileString("ENV", "TEMP", "/stored/temp", "quill.ini"));
    EXPECT_STREQ(win_getenv("TMP"), "/stored/temp");
    ASSERT_TRUE(WritePrivateProfileString("ENV", "LINES", "50", "quill.ini"));
    EXPECT_EQ(win_getenv("LINES"), nullptr);
}

}  // namespace
}  // namespace quill
