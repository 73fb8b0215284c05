// The menu's commands and states, the file history items, the unsaved-changes question, the About
// box and the Search and Replace dialogs, on the editor's windows over a headless desktop.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ex/lquill.h"
#include "platform/menus.h"
#include "platform/profile.h"
#include "support/fixture.h"
#include "support/window_fixture.h"
#include "visual/vi.h"
#include "win/wintop.h"
#include "win/wmenus.h"
#include "win/wsearch.h"

namespace quill::test {
namespace {

// Commands are started through wmenu_command or a dialog's own function and judged by the keys
// they queue, the menu's texts and states, or the desktop's screen. A dialog returns when it is
// closed, so its keys have to be lined up with type_later or push_event before the call.
class MenuCommandTest : public WindowTest {
protected:
    HMENU menu() { return GetMenu(top_hWnd); }
    std::string item(UINT id) {
        char text[128];
        GetMenuString(menu(), id, text, sizeof text, MF_BYCOMMAND);
        return text;
    }
    bool greyed(UINT id) { return GetMenuState(menu(), id, MF_BYCOMMAND) & MF_GRAYED; }
    bool screen_has(const std::string &text) {
        for (int row = 0; row < desktop->rows(); ++row)
            if (desktop_row(row).find(text) != std::string::npos)
                return true;
        return false;
    }
};

// The help file the viewer opens for the program's path, in the layouts it runs from.
TEST(HelpFilePath, OwnHelpThenBesideTheProgramThenTheInstalledShareFolder) {
    namespace fs = std::filesystem;
    // The first three rows take away the best remaining file one at a time and so fix the order of
    // the search. In the last three no help file lies where the program looks: from bin/ed.x the
    // share folder would have to be bin/share.
    struct Case {
        std::vector<std::string> files;  // under the prefix
        const char *program;             // under the prefix
        const char *expected;            // under the prefix; null: the source tree's text
    } cases[] = {
        {{"bin/quill.HLP", "bin/quill-help.txt", "share/quill/quill-help.txt"},
         "bin/quill",
         "bin/quill.HLP"},
        {{"bin/quill-help.txt", "share/quill/quill-help.txt"},
         "bin/quill",
         "bin/quill-help.txt"},  // a build tree
        {{"share/quill/quill-help.txt"},
         "bin/quill",
         "bin/../share/quill/quill-help.txt"},                        // installed
        {{"share/quill/quill-help.txt"}, "bin/ed.x/quill", nullptr},  // not beside bin/
        {{"lib/share/quill/quill-help.txt"}, "bin/quill", nullptr},
        {{}, "bin/quill", nullptr},
    };
    for (const Case &c : cases) {
        TempDir prefix;
        // The folder is made even for a case with no file in bin, because a path through
        // bin/../share resolves only if bin exists.
        fs::create_directories(prefix.file("bin/ed.x"));
        for (const std::string &file : c.files) {
            fs::create_directories(fs::path(prefix.file(file)).parent_path());
            write_file(prefix.file(file), "# Help\n");
        }
        // The expected path is compared as text, so the installed case must keep its bin/../ as
        // written.
        std::string expected = c.expected != nullptr ? prefix.file(c.expected) : QUILL_HELP_SOURCE;
        EXPECT_EQ(help_file_path(prefix.file(c.program)), expected) << c.program;
    }
}

TEST(FileHistoryItems, ShortEntriesWholeLongOnesByTheirEnd) {
    struct Case {
        int n;
        const char *entry;
        std::string shown;
    };
    // 34 characters is the longest entry shown whole. At 35 the text becomes three dots and the
    // last 32 characters; the b in front shows that it is the start that is dropped.
    const std::string thirty_four(34, 'a');
    const std::string thirty_five = "b" + std::string(34, 'a');
    // A single & in a menu text marks the access key, so one that belongs to a file name has to be
    // doubled.
    const Case cases[] = {
        {1, thirty_four.c_str(), "&1 " + thirty_four},
        {2, thirty_five.c_str(), "&2 ..." + std::string(32, 'a')},
        {3, nullptr, "&3 (no file)"},
        {4, "", "&4 (no file)"},
        {1, "/tmp/fish&chips", "&1 /tmp/fish&&chips"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(file_history_item_text(c.n, c.entry), c.shown) << (c.entry ? c.entry : "null");
}

TEST_F(MenuCommandTest, HistoryItemsFollowTheOpenedFiles) {
    win_reset_menus();
    EXPECT_EQ(item(IDM_FILE_HISTORY_1), "&1 (no file)");
    origname.set_fullpath("/docs/a.txt");
    set_file_history();
    origname.set_fullpath("/docs/b.txt");
    set_file_history();
    origname.set_fullpath("/docs/a.txt");
    set_file_history();  // the same file again: one entry, moved to the top
    EXPECT_EQ(item(IDM_FILE_HISTORY_1), "&1 /docs/a.txt");
    EXPECT_EQ(item(IDM_FILE_HISTORY_2), "&2 /docs/b.txt");
    EXPECT_EQ(item(IDM_FILE_HISTORY_3), "&3 (no file)");
    char kept[64];
    // The settings file counts the other way from the menu: File4 holds the newest entry, which
    // the menu shows as item 1.
    GetPrivateProfileString("FileHistory", "File4", "", kept, sizeof kept, "quill.ini");
    EXPECT_STREQ(kept, "/docs/a.txt");
}

TEST_F(MenuCommandTest, StatesFollowTheSelectionAndUndo) {
    win_reset_menus();
    EXPECT_TRUE(greyed(IDM_EDIT_CUT));
    EXPECT_TRUE(greyed(IDM_EDIT_COPY));
    EXPECT_TRUE(greyed(IDM_CANCEL_SELECT));
    EXPECT_FALSE(greyed(IDM_BEGIN_SELECT));
    EXPECT_TRUE(greyed(IDM_EDIT_UNDO));
    // A V_from other than 0 means a selection is shown. The item states follow when
    // win_reset_menus runs, not when the variables change.
    V_from = make_pos(1, 0);
    viflags |= FILE_UNDOABLE;
    win_reset_menus();
    EXPECT_FALSE(greyed(IDM_EDIT_CUT));
    EXPECT_FALSE(greyed(IDM_EDIT_COPY));
    EXPECT_FALSE(greyed(IDM_CANCEL_SELECT));
    EXPECT_TRUE(greyed(IDM_BEGIN_SELECT));
    EXPECT_FALSE(greyed(IDM_EDIT_UNDO));
    // V_from is a global, so a selection left here would still be set for code that runs later.
    V_from = 0;
}

TEST_F(MenuCommandTest, EditCommandsSendTheirKeys) {
    struct Case {
        int id;
        LINEPOS selection;
        const char *keys;
    };
    const Case cases[] = {
        {IDM_EDIT_UNDO, 0, "u"},
        {IDM_BEGIN_SELECT, 0, "v"},
        {IDM_EDIT_PASTE, 0, "p"},
        {IDM_CANCEL_SELECT, 0, ""},              // nothing without a selection
        {IDM_EDIT_CUT, 0, ""},                   //
        {IDM_EDIT_CUT, make_pos(1, 0), "\\d"},   // the selection survives: no prefix
        {IDM_EDIT_COPY, make_pos(1, 0), "\\y"},  //
        {IDM_SEARCH_AGAIN, 0, "n"},
        {IDM_REPLACE_AGAIN, 0, "&"},
    };
    for (const Case &c : cases) {
        // Setting V_from for each row keeps the selection of the Cut and Copy rows away from the
        // ones after them.
        V_from = c.selection;
        wmenu_command(c.id);
        EXPECT_EQ(queued(), c.keys) << c.id;
    }
    V_from = 0;
}

TEST_F(MenuCommandTest, UnsavedChangesQuestion) {
    EXPECT_EQ(free_and_clear(), IDYES);  // nothing changed: no question
    viflags |= FILE_MODIFIED;
    // The answer must be waiting before the call, since free_and_clear comes back once the
    // question is closed.
    type_later("n");
    EXPECT_EQ(free_and_clear(), IDNO);
    type_later("<Esc>");
    EXPECT_EQ(free_and_clear(), IDCANCEL);
    // FILE_MODIFIED is still set, so it is the read-only flag that makes the difference. No key is
    // lined up because no question is expected.
    viflags |= FILE_READONLY;
    EXPECT_EQ(free_and_clear(), IDYES);  // a read-only text is never asked about
    // The complement is computed as an int, so it is cast back to the width of viflags before the
    // flags are cleared.
    viflags &= static_cast<std::uint16_t>(~(FILE_MODIFIED | FILE_READONLY));
}

TEST_F(MenuCommandTest, MenuByKeyboardRunsTheCommand) {
    type("<A-e>u");
    EXPECT_EQ(queued(), "u");
    type("<F10><Right><Right><Down><Down><Enter>");  // Search, Search again
    EXPECT_EQ(queued(), "n");
}

TEST_F(MenuCommandTest, AboutBoxShowsTheAuthorsAndTheBuild) {
    bool seen = false;
    std::string build = std::string("Built on ") + __DATE__;
    // The box is checked while it is up: the next wait shows it.
    desktop->push_dump(false);
    desktop->set_dump_writer([&](const std::string &screen) {
        seen = screen.find("the Quill authors") != std::string::npos &&
               screen.find(build) != std::string::npos && screen.find("QUILL") != std::string::npos;
    });
    BackendEvent enter;
    enter.kind = BackendEvent::Kind::Key;
    enter.key = BackendKey::Enter;
    desktop->push_event(enter);
    wmenu_about();
    EXPECT_TRUE(seen);
}

TEST_F(MenuCommandTest, AboutBoxTextsSitInsideTheirFrames) {
    std::string screen;
    desktop->push_dump(false);
    desktop->set_dump_writer([&](const std::string &shown) { screen = shown; });
    BackendEvent enter;
    enter.kind = BackendEvent::Kind::Key;
    enter.key = BackendKey::Enter;
    desktop->push_event(enter);
    wmenu_about();
    // Each framed line shows between its frame's two sides ("||" at either end), never on an
    // edge of a frame.
    for (const char *text : {"Version", "Built on", "the Quill authors", "Written in C++",
                             "Press F1 for help", "Free software"}) {
        std::size_t at = screen.find(text);
        ASSERT_NE(at, std::string::npos) << text;
        // rfind finds the newline before the text. For a text in the top row it gives npos, and
        // adding 1 wraps to 0, the start of the screen.
        std::size_t start = screen.rfind('\n', at) + 1;
        std::string row = screen.substr(start, screen.find('\n', at) - start);
        std::size_t in_row = at - start;
        // One search goes left from the text and the other right, so a frame's side must stand on
        // both.
        EXPECT_NE(row.rfind("||", in_row), std::string::npos) << row;
        EXPECT_NE(row.find("||", in_row), std::string::npos) << row;
    }
}

TEST_F(MenuCommandTest, SearchHistorySurvivesARestart) {
    type_later("pattern<Enter>");
    wmenu_search();
    EXPECT_EQ(queued(), "/pattern\r");
    char kept[32];
    // The newest pattern is kept under the highest number, as with the file history.
    GetPrivateProfileString("SearchHistory", "Search10", "", kept, sizeof kept, "quill.ini");
    EXPECT_STREQ(kept, "pattern");
    // With the history in memory gone, the pattern that Down brings back can come only from the
    // settings file.
    wsearch_reset();  // as a new run: the history comes from the settings file
    type_later("<Down><Enter>");
    wmenu_search();
    EXPECT_EQ(queued(), "/pattern\r");
}

TEST_F(MenuCommandTest, SearchDialogKeepsItsOptionsAndRefusesABadPattern) {
    type_later("<A-b><Esc>");  // Search Backward, then Cancel: the choice stays
    wmenu_search();
    EXPECT_TRUE(search_backward);
    EXPECT_EQ(queued(), "");
    // The bracket in a[ is never closed. The first Enter offers the pattern, the second closes the
    // error box and Escape leaves the dialog, which is still open after the refusal.
    type_later("a[<Enter><Enter><Esc>");  // the error box, then Cancel
    wmenu_search();
    EXPECT_EQ(queued(), "");
    // The refusal must have been shown to the user as well, not just have kept the keys from being
    // sent.
    ASSERT_FALSE(win_message_history().empty());
}

TEST_F(MenuCommandTest, ReplaceDialogSendsTheSubstitution) {
    // Tab leads from the pattern to the replacement. The two Alt keys choose the options that give
    // the range 1,$ and the closing g.
    type_later("abc<Tab>xyz<A-e><A-a><Enter>");
    wmenu_replace();
    EXPECT_EQ(queued(), ":1,$ s/abc/xyz/g\r");
    // The dialog's own command has run as a substitution, so repeating it takes just the & key.
    wmenu_replace_again();  // the dialog has sent it already
    EXPECT_EQ(queued(), "&");
}

TEST(SlashTest, UnescapedSlashes) {
    struct Case {
        const char *text;
        bool has;
    };
    // A slash counts as escaped after an odd number of backslashes. In C notation a\\/b holds one,
    // which escapes it, and a\\\\/b holds two, which pair up and leave the slash free to end the
    // pattern of a substitution. A backslash at the very end has nothing to escape and must not
    // lead past the string.
    const Case cases[] = {{"a/b", true},    {"a\\/b", false}, {"a\\\\/b", true},
                          {"abc\\", false}, {"", false},      {"/", true}};
    for (const Case &c : cases)
        EXPECT_EQ(has_unescaped_slash(c.text), c.has) << c.text;
}

}  // namespace
}  // namespace quill::test
