/*
 * Checks how settings stored in quill.ini reach the editor's options and the program settings, and
 * how they are written back. The tests write keys through the profile functions, call a loader and
 * compare the global option variables or the fields of win_quill_settings. Editor options live in
 * the setopts section and program settings in QuillSettings, with ControlZ crossing over from the
 * second into an editor option. The file must be written before the loader runs, because values
 * are picked up only then.
 */
#include "win/winopts.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ex/opts.h"
#include "ex/optvar.h"
#include "platform/profile.h"
#include "support/fixture.h"
#include "term/curses.h"
#include "term/tio.h"
#include "win/wqlset.h"

namespace quill {
namespace {

class SavedSettingsTest : public test::EditorTest {
protected:
    // A failed ASSERT leaves only this helper; the failure is recorded but the calling test
    // carries on.
    void save(const char *section, const char *key, const char *value) {
        ASSERT_TRUE(WritePrivateProfileString(section, key, value, "quill.ini"));
    }
};

TEST_F(SavedSettingsTest, SavedOptionsApplyAndABadNumberIsReportedAndIgnored) {
    save("setopts", "list", "1");
    save("setopts", "wrapscan", "0");
    save("setopts", "tabstop", "4");
    save("setopts", "shiftwidth", "3");
    save("setopts", "report", "0");  // below its range: the built-in value stays
    // Taken before loading, so the check holds whatever the built-in value is.
    unsigned char report = o_report[0];
    msg_history_clear();
    win_load_setopts();
    EXPECT_EQ(o_list[0], 1);
    EXPECT_EQ(o_wrapscan[0], 0);
    EXPECT_EQ(o_tabstop[0], 4);
    EXPECT_EQ(o_shiftwidth[0], 3);
    EXPECT_EQ(o_report[0], report);
    EXPECT_EQ(msg_history(), (std::vector<std::string>{"report error in QUILL.INI\nMust be between "
                                                       "1 and 127."}));
}

// When both names are present the saved key wins: showmode=0 with smd=1 gives 0.
TEST_F(SavedSettingsTest, ShowmodeAndTimeoutComeBackUnderEitherName) {
    struct {
        const char *saved_key;  // the key the settings dialog writes
        const char *other_key;  // the option's other name
        const char *saved;      // null: no such key
        const char *other;
        int expected;
    } cases[] = {
        {"showmode", "smd", "1", nullptr, 1},    {"showmode", "smd", nullptr, "1", 1},
        {"showmode", "smd", "0", "1", 0},        {"timeout", "keytime", "0", nullptr, 0},
        {"timeout", "keytime", nullptr, "0", 0},
    };
    for (const auto &c : cases) {
        restart();
        // Starts from the opposite of the expected value, so a load that changes nothing fails the
        // check.
        o_smd[0] = 1 - c.expected;
        o_keytime[0] = static_cast<unsigned char>(1 - c.expected);
        if (c.saved != nullptr) {
            save("setopts", c.saved_key, c.saved);
        }
        if (c.other != nullptr) {
            save("setopts", c.other_key, c.other);
        }
        win_load_setopts();
        int value = std::string(c.saved_key) == "showmode" ? o_smd[0] : o_keytime[0];
        EXPECT_EQ(value, c.expected) << c.saved_key << "=" << (c.saved ? c.saved : "-") << " "
                                     << c.other_key << "=" << (c.other ? c.other : "-");
        // A null key deletes the whole section, so the next case does not see this one's keys.
        ASSERT_TRUE(WritePrivateProfileString("setopts", nullptr, nullptr, "quill.ini"));
    }
}

// Out-of-range numbers move to the nearest limit: 200 rows become 96 and 10 columns become 32. The
// setter clamps too, turning 1 row into 2, and the saved file holds the clamped values.
TEST_F(SavedSettingsTest, ProgramSettingsAreClampedAndSavedAsDecimalText) {
    save("QuillSettings", "StartupRows", "200");
    save("QuillSettings", "StartupColumns", "10");
    save("QuillSettings", "MouseDragSelect", "1");
    save("QuillSettings", "ControlZ", "1");
    win_quill_settings.load_settings();
    EXPECT_EQ(win_quill_settings.start_rows, 96);
    EXPECT_EQ(win_quill_settings.start_columns, 32);
    EXPECT_EQ(win_quill_settings.drag_select, 1);
    EXPECT_EQ(o_controlz[0], 1);
    win_quill_settings.set_start_rows(1);
    win_quill_settings.set_fullpath(1);
    win_quill_settings.save_settings();
    EXPECT_EQ(test::read_file(dir.file("config/quill.ini")),
              "[QuillSettings]\nStartupRows=2\nStartupColumns=32\nMouseDragSelect=1\n"
              "ControlZ=1\nShowFullpath=1\n");
}

// The options set at start-up take ControlZ from the program settings: off without a settings
// file, on when the file says so.
TEST_F(SavedSettingsTest, StartUpTakesControlZFromTheProgramSettings) {
    std::snprintf(termtype, sizeof termtype, "xterm");
    LINES = 24;
    COLS = 80;
    initopts();
    EXPECT_EQ(o_controlz[0], 0) << "no settings file";
    save("QuillSettings", "ControlZ", "1");
    // Reset so that the 1 expected next can only come from the second initopts call.
    o_controlz[0] = 0;
    initopts();
    EXPECT_EQ(o_controlz[0], 1) << "ControlZ=1";
}

// The loader must supply usable values by itself here: a 24 by 80 window with the switches off.
TEST_F(SavedSettingsTest, WithoutASettingsFileTheDefaultsHold) {
    win_quill_settings.load_settings();
    EXPECT_EQ(win_quill_settings.start_rows, 24);
    EXPECT_EQ(win_quill_settings.start_columns, 80);
    EXPECT_EQ(win_quill_settings.drag_select, 0);
    EXPECT_EQ(win_quill_settings.full_path, 0);
    EXPECT_EQ(o_controlz[0], 0);
}

}  // namespace
}  // namespace quill
