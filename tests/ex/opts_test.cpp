/*
 * Drives the option table through setopts and checks the stored values, the flags, the messages
 * and the listings. OptionTest captures the screen and offers set() for messages and shown() for
 * output; InitOptionTest adds a controlled environment for initopts. Two globals decide what is
 * accepted: tmpfd whether unknown names are reported, nlines whether the directory can still be
 * changed. The fixtures put both back, and the environment variables too. The last test checks
 * locale_encoding alone and restores the locale variables itself.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "ex/lquill.h"
#include "ex/opts.h"
#include "ex/optvar.h"
#include "support/fixture.h"
#include "term/curses.h"
#include "term/tio.h"

namespace quill::test {
namespace {

class OptionTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Output then takes the termcap form, which the capture collects; the listings below show
        // nopcbios for the same reason.
        o_pcbios[0] = 0;
        curses_capture(&output);
    }
    void TearDown() override {
        curses_capture(nullptr);
        // Some tests set these two globals without a file behind them, so they go back before the
        // base class cleans up.
        tmpfd = -1;
        nlines = 0;
        EditorTest::TearDown();
    }
    // Runs :set with text and returns the messages it gave.
    std::vector<std::string> set(const std::string &text) {
        msg_history_clear();
        std::vector<char> copy(text.begin(), text.end());
        copy.push_back('\0');
        setopts(copy.data());
        // Pending output is flushed into the capture and thrown away, so that the next shown()
        // returns only what came after this call.
        wrefresh();
        output.clear();
        return msg_history();
    }
    std::string shown() {
        wrefresh();
        std::string text = output;
        output.clear();
        return text;
    }
    // The name must be in the table: findopt gives -1 for an unknown one, which is no valid index.
    std::uint8_t flags(const char *name) { return optflags[findopt(name)]; }
    std::string output;
};

TEST_F(OptionTest, TableFlagsAndNames) {
    EXPECT_EQ(findopt("autoindent"), 0);
    EXPECT_EQ(findopt("writeany"), NOPTS - 1);
    EXPECT_EQ(opts[NOPTS].name, nullptr);
    EXPECT_EQ(findopt("mostlyharmless"), findopt("safer"));
    EXPECT_EQ(findopt("vbell"), findopt("flash"));
    EXPECT_EQ(findopt("z"), findopt("controlz"));
    EXPECT_EQ(findopt("auto"), -1) << "names are compared exactly";
    EXPECT_EQ(flags("columns"), OPT_CANSET | OPT_SET | OPT_NOSAVE | OPT_REDRAW);
    EXPECT_EQ(flags("term"), OPT_SET);
    EXPECT_EQ(flags("directory"), OPT_CANSET | OPT_RCONLY | OPT_UNSAFE);
    EXPECT_EQ(opts[findopt("tags")].size, O_TAGS_SIZE);
    // timeout has no value of its own but points at that of keytime, so setting one changes the
    // other.
    EXPECT_EQ(opts[findopt("timeout")].value, reinterpret_cast<char *>(o_keytime));
    EXPECT_EQ(opts[findopt("showmode")].value, o_smd);
}

TEST_F(OptionTest, ErrorMessages) {
    struct Case {
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"ts=0", "option \"ts\" must have a value between 1 and 40"},
        {"tabstop=41", "option \"tabstop\" must have a value between 1 and 40"},
        {"ts=x", "option \"ts\" must have a numeric value"},
        {"ai=1", "option \"[no]ai\" is boolean"},
        {"term=x", "option \"term\" can't be altered"},
        {"ts", "option \"ts\" must be given a value"},
        {"nosh", "option \"sh\" must be given a value"},
        {"bogus", "invalid option name \"bogus\""},
        {"nobogus", "invalid option name \"bogus\""},
    };
    tmpfd = 1000;  // a file is being edited: unknown names are reported
    for (const Case &c : cases) {
        std::vector<std::string> messages = set(c.text);
        ASSERT_EQ(messages.size(), 1u) << c.text;
        EXPECT_EQ(messages[0], c.message) << c.text;
    }
    EXPECT_EQ(o_tabstop[0], 8);
}

TEST_F(OptionTest, UnknownNamesAreSilentDuringStartUp) {
    EXPECT_TRUE(set("bogus ts=4").empty());
    EXPECT_EQ(o_tabstop[0], 4);
}

TEST_F(OptionTest, DirectoryOnlyBeforeAFileIsLoaded) {
    EXPECT_TRUE(set("dir=/var/tmp").empty());
    EXPECT_STREQ(o_directory, "/var/tmp");
    // A line count above zero is what counts as a loaded file here; the same option was accepted a
    // moment ago.
    nlines = 3;
    std::vector<std::string> messages = set("dir=/srv");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "option \"dir\" can only be set in a finch.rc file");
    EXPECT_STREQ(o_directory, "/var/tmp");
}

TEST_F(OptionTest, SaferGuardsUnsafeOptions) {
    set("safer");
    EXPECT_EQ(o_safer[0], 1);
    // nosafer is among the refused ones, so :set cannot undo safer once it is on, and the shell
    // keeps its value.
    for (const char *text : {"nosafer", "sh=/bin/evil", "noaw"}) {
        std::vector<std::string> messages = set(text);
        ASSERT_EQ(messages.size(), 1u) << text;
        EXPECT_NE(messages[0].find("\" is unsafe"), std::string::npos) << text;
    }
    EXPECT_EQ(set("nosafer")[0], "option \"safer\" is unsafe");
    EXPECT_EQ(o_safer[0], 1);
    EXPECT_STREQ(o_shell, "/bin/sh");
}

TEST_F(OptionTest, PrefixesNoNegAndNovice) {
    set("number");
    EXPECT_EQ(o_number[0], 1);
    set("nonumber");
    EXPECT_EQ(o_number[0], 0);
    set("negnumber");
    EXPECT_EQ(o_number[0], 1);
    set("negnu");
    EXPECT_EQ(o_number[0], 0);
    set("novice");
    EXPECT_EQ(o_novice[0], 1);
    EXPECT_EQ(o_report[0], 1);
    EXPECT_EQ(o_smd[0], 1);
    EXPECT_EQ(o_magic[0], 0);
}

// The boolean timeout and the number keytime are one value. notimeout stores 0 and timeout stores
// 1, so the earlier 5 does not come back.
TEST_F(OptionTest, TimeoutSharesKeytime) {
    set("kt=5");
    EXPECT_EQ(o_keytime[0], 5);
    set("notimeout");
    EXPECT_EQ(o_keytime[0], 0);
    set("to");
    EXPECT_EQ(o_keytime[0], 1);
    set("negto");
    EXPECT_EQ(o_keytime[0], 0);
}

TEST_F(OptionTest, ValuesWithQuotesAndBackslashes) {
    set("sections=\"NH SH\" para=a\\ b\\\"c tags=C:\\tmp\\x");
    // Quotes let a value hold a blank. A backslash does the same for the blank or quote after it
    // and disappears; before other characters it stays, so C:\tmp\x comes through whole.
    EXPECT_STREQ(o_sections, "NH SH");
    EXPECT_STREQ(o_paragraphs, "a b\"c");
    EXPECT_STREQ(o_tags, "C:\\tmp\\x");
}

TEST_F(OptionTest, FailuresDoNotStopTheOtherAssignments) {
    // A blank, a tab and a comma each end an assignment here. ts=0 is refused with the only
    // message, and the three after it still take effect.
    std::vector<std::string> messages = set("ts=0 sw=4\tai,nu");
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(o_shiftwidth[0], 4);
    EXPECT_EQ(o_autoindent[0], 1);
    EXPECT_EQ(o_number[0], 1) << "the character after a name ends it";
    EXPECT_TRUE(flags("sw") & OPT_SET);
    EXPECT_FALSE(flags("ts") & OPT_SET);
}

TEST_F(OptionTest, OverLongStringsAreRefused) {
    std::string fits(O_CC_SIZE - 1, 'c');
    EXPECT_TRUE(set("cc=" + fits).empty());
    EXPECT_EQ(o_cc, fits);
    std::vector<std::string> messages = set("cc=" + fits + "x");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "option \"cc\" is too long: at most 29 characters");
    EXPECT_EQ(o_cc, fits);
    messages = set("tags=" + std::string(5000, 't'));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_STREQ(o_tags, "tags");
}

TEST_F(OptionTest, ScreenSizeFollowsTheOptions) {
    set("lines=30 columns=100");
    EXPECT_EQ(LINES, 30);
    EXPECT_EQ(COLS, 100);
    EXPECT_EQ(set("window=30")[0], "option \"window\" must have a value between 0 and 29");
}

TEST_F(OptionTest, ReadonlyMarksTheFile) {
    set("ro");
    EXPECT_TRUE(viflags & FILE_READONLY);
}

TEST_F(OptionTest, ListingOfTheSetOptions) {
    dumpopts(false);
    EXPECT_EQ(shown(), "columns=80   lines=25   nopcbios  term=\"\"\n\r");
    set("tags=abcdefghijklmnopqrstuvwxyz ts=4");
    dumpopts(false);
    // The options run down the columns, not along the rows: columns and lines, then nopcbios and
    // tabstop, then tags and term. The long tags value is cut to its first 14 letters and three
    // dots.
    EXPECT_EQ(shown(), "columns=80   nopcbios     tags=\"abcdefghijklmn...\"\n\r"
                       "lines=25     tabstop=4    term=\"\"\n\r");
}

TEST_F(OptionTest, ListingOfAllFitsTheScreen) {
    for (int columns : {80, 40}) {
        COLS = columns;
        dumpopts(true);
        std::string text = shown();
        ASSERT_EQ(text.rfind("noautoindent", 0), 0u) << columns;
        size_t rows = 0;
        size_t start = 0;
        for (size_t end; (end = text.find("\n\r", start)) != std::string::npos; start = end + 2) {
            // A row stays at least two characters short of the screen width: at most 78 on 80
            // columns.
            EXPECT_LT(end - start, static_cast<size_t>(columns - 1))
                << text.substr(start, end - start);
            rows++;
        }
        // Rounds up, so that a last row that is only partly filled counts too: with 3 to a row, 7
        // options would give (7 + 2) / 3 = 3 rows.
        size_t per_row = columns == 80 ? 3 : 1;
        EXPECT_EQ(rows, (NOPTS + per_row - 1) / per_row) << columns;
    }
}

TEST_F(OptionTest, SavedOptions) {
    set("ts=4 nonumber sections=\"NH SH\" nomagic columns=90 kt=3");
    int fd = open(dir.file("saved").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    saveopts(fd);
    close(fd);
    // columns was set as well but carries OPT_NOSAVE, so it is left out. The rest come in
    // alphabetical order, not in the order given to set(), and numbers are padded with blanks.
    EXPECT_EQ(read_file(dir.file("saved")), "set keytime=3  \n"
                                            "set nomagic\n"
                                            "set nonumber\n"
                                            "set sections=\"NH SH\"\n"
                                            "set tabstop=4  \n");
}

// The results of initopts depend on the environment, so each test starts with these variables
// unset and gives them back at the end.
class InitOptionTest : public OptionTest {
protected:
    void SetUp() override {
        OptionTest::SetUp();
        for (const char *name : {"SHELL", "TMPDIR", "TMP", "TEMP"}) {
            const char *value = std::getenv(name);
            // The flag keeps a variable that was unset apart from one set to an empty string, so
            // that TearDown can restore either.
            saved.push_back({name, value != nullptr ? value : "", value != nullptr});
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const Saved &s : saved) {
            if (s.present) {
                setenv(s.name, s.value.c_str(), 1);
            } else {
                unsetenv(s.name);
            }
        }
        OptionTest::TearDown();
    }
    struct Saved {
        const char *name;
        std::string value;
        bool present;
    };
    std::vector<Saved> saved;
};

TEST_F(InitOptionTest, LinuxDefaults) {
    std::snprintf(o_directory, sizeof o_directory, "/tmp");
    std::snprintf(termtype, sizeof termtype, "xterm");
    LINES = 40;
    COLS = 120;
    initopts();
    EXPECT_STREQ(o_shell, "/bin/sh");
    EXPECT_STREQ(o_directory, "/tmp");
    EXPECT_STREQ(o_term, "xterm");
    EXPECT_EQ(o_pcbios[0], 0);
    EXPECT_EQ(o_lines[0], 40);
    EXPECT_EQ(o_columns[0], 120);
    EXPECT_EQ(o_scroll[0], 19);
    EXPECT_EQ(o_window[2], 40);
    EXPECT_EQ(o_nearscroll[0], 40);
    EXPECT_EQ(o_flash[0], 0) << "no visual bell";
    EXPECT_EQ(set("flash")[0], "option \"flash\" can't be altered");
}

TEST_F(InitOptionTest, EnvironmentChoosesShellAndDirectory) {
    struct Case {
        const char *tmpdir;
        const char *tmp;
        const char *temp;
        const char *expected;
    };
    // A folder path of up to 255 bytes fits; a longer one is refused aloud.
    const std::string longest = "/" + std::string(254, 'd');
    // The slash and 255 letters make 256 bytes, one more than fits. Its case falls back to TMP,
    // /b, after one message.
    const std::string too_long = "/" + std::string(255, 'd');
    const Case cases[] = {
        {"/a", "/b", "/c", "/a"},
        {nullptr, "/b", "/c", "/b"},
        {nullptr, nullptr, "/c", "/c"},
        {longest.c_str(), "/b", nullptr, longest.c_str()},
        {too_long.c_str(), "/b", nullptr, "/b"},
        {nullptr, nullptr, nullptr, "/tmp"},
    };
    setenv("SHELL", "/bin/zsh", 1);
    for (const Case &c : cases) {
        // The directory chosen by the case before is still there. The last case sets no variable
        // and must find /tmp unchanged.
        std::snprintf(o_directory, sizeof o_directory, "/tmp");
        const char *values[] = {c.tmpdir, c.tmp, c.temp};
        const char *names[] = {"TMPDIR", "TMP", "TEMP"};
        for (int i = 0; i < 3; i++) {
            if (values[i] != nullptr) {
                setenv(names[i], values[i], 1);
            } else {
                unsetenv(names[i]);
            }
        }
        msg_history_clear();
        initopts();
        EXPECT_STREQ(o_directory, c.expected) << c.expected;
        // Compares the pointers, not the text: the table holds the very pointer that too_long
        // gives, and the string does not change in between.
        bool refused = c.tmpdir == too_long.c_str();
        EXPECT_EQ(msg_history(),
                  refused ? std::vector<std::string>{"TMPDIR is too long for the directory option: "
                                                     "at most 255 characters"}
                          : std::vector<std::string>{})
            << c.expected;
    }
    EXPECT_STREQ(o_shell, "/bin/zsh");
}

// LC_ALL comes before LC_CTYPE, and that before LANG; an empty one is passed over. Only the first
// one found decides, so C in LC_ALL gives cp1252 although LANG names UTF-8. The spelling utf8 and
// an ending such as @euro still give utf-8.
TEST(LocaleEncoding, TheFirstLocaleSettingThatIsSetNamesTheCodeset) {
    struct {
        const char *lc_all;    // null: not set
        const char *lc_ctype;  // null: not set
        const char *lang;      // null: not set
        const char *encoding;  // what the option starts as
    } cases[] = {
        {nullptr, nullptr, "C.UTF-8", "utf-8"},
        {nullptr, nullptr, "en_US.utf8", "utf-8"},
        {nullptr, nullptr, "de_DE.UTF-8@euro", "utf-8"},
        {nullptr, nullptr, "de_DE.ISO-8859-1", "cp1252"},
        {nullptr, nullptr, "C", "cp1252"},
        {nullptr, nullptr, nullptr, "cp1252"},    // no locale at all
        {"C", nullptr, "C.UTF-8", "cp1252"},      // LC_ALL wins
        {"", "en_GB.UTF-8", "C", "utf-8"},        // an empty one counts as not set
        {nullptr, "POSIX", "C.UTF-8", "cp1252"},  // LC_CTYPE before LANG
    };
    const char *names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; i++) {
        const char *value = std::getenv(names[i]);
        had[i] = value != nullptr;
        saved[i] = value != nullptr ? value : "";
    }
    for (const auto &c : cases) {
        const char *values[] = {c.lc_all, c.lc_ctype, c.lang};
        for (int i = 0; i < 3; i++) {
            if (values[i] != nullptr) {
                setenv(names[i], values[i], 1);
            } else {
                unsetenv(names[i]);
            }
        }
        EXPECT_STREQ(locale_encoding(), c.encoding)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
            << (c.lang ? c.lang : "-");
    }
    // The checks above are EXPECT and not ASSERT, so a failed case does not skip this restoring of
    // the environment.
    for (int i = 0; i < 3; i++) {
        if (had[i]) {
            setenv(names[i], saved[i].c_str(), 1);
        } else {
            unsetenv(names[i]);
        }
    }
}

}  // namespace
}  // namespace quill::test
