/*
 * Checks how read_description turns a terminal type into capability globals such as KU, CM and
 * canvi, and how the output calls then use them. A case may first put an entry in TERMCAP, which
 * the fixture leaves unset; it then reads the globals directly or exercises them through tgoto,
 * ansicolor and the drawing calls. Output gathers until screen() flushes and empties it, so some
 * cases call screen() once to discard earlier output before the part they compare.
 */
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "ex/lquill.h"
#include "ex/optvar.h"
#include "term/curses.h"
#include "term/term_fixture.h"
#include "term/tinytcap.h"
#include "term/tio.h"

namespace quill::test {
namespace {

TEST_F(TermcapTest, BuiltInConsoleHasTheScanCodeKeys) {
    read_description("pcbios");
    struct Case {
        const char *what;
        const char *got;
        const char *expected;
    };
    // In each ten FKEY slots the one ending in 0 comes last: FKEY[1] is ';', FKEY[9] is 'C' and
    // FKEY[0] is 'D', the next code. Likewise 11 is 'T', 19 is a backslash and 10 is ']'.
    const Case cases[] = {
        {"KU", KU, "#H"},
        {"KD", KD, "#P"},
        {"KL", KL, "#K"},
        {"KR", KR, "#M"},
        {"HM", HM, "#G"},
        {"EN", EN, "#O"},
        {"PU", PU, "#I"},
        {"PD", PD, "#Q"},
        {"KI", KI, "#R"},
        {"kDel", kDel, "#S"},
        {"FKEY[0]", FKEY[0], "#D"},
        {"FKEY[1]", FKEY[1], "#;"},
        {"FKEY[9]", FKEY[9], "#C"},
        {"FKEY[11]", FKEY[11], "#T"},
        {"FKEY[19]", FKEY[19], "#\\"},
        {"FKEY[10]", FKEY[10], "#]"},
        {"FKEY[21]", FKEY[21], "#^"},
        {"FKEY[30]", FKEY[30], "#q"},
        {"UP", UP, "\033[A"},
        {"CM", CM, "\033[%i%d;%dH"},
        {"CE", CE, "\033[K"},
        {"AL", AL, "\033[L"},
        {"SO", SO, "\033[7m"},
        {"AS (from us)", AS, "\033[4m"},
        {"MV (from so)", MV, "\033[7m"},
    };
    for (const Case &c : cases) {
        ASSERT_NE(c.got, nullptr) << c.what;
        EXPECT_STREQ(c.got, c.expected) << c.what;
    }
    EXPECT_EQ(VB, nullptr);
    EXPECT_EQ(LINES, 25);
    EXPECT_EQ(COLS, 80);
    EXPECT_EQ(AM, 1);
    EXPECT_EQ(canvi, 1);
    EXPECT_STREQ(SOcolor, "\033[7m");
    EXPECT_STREQ(normalcolor, "\033[m");
}

TEST_F(TermcapTest, AnsiEntryLacksLineInsertion) {
    read_description("dosansi");
    EXPECT_EQ(AL, nullptr);
    EXPECT_EQ(DL, nullptr);
    ASSERT_NE(KU, nullptr);
    EXPECT_STREQ(KU, "#H");
}

TEST_F(TermcapTest, TgotoFollowsTheMotionRule) {
    // The column is passed before the row. %i adds one to both, so column 0, row 24 gives 25;1.
    // "%+ " adds the value of a space, 32: row 2 becomes 34, a double quote, and column 5 becomes
    // 37, a percent sign.
    EXPECT_STREQ(tgoto("\033[%i%d;%dH", 0, 24), "\033[25;1H");
    EXPECT_STREQ(tgoto("\033[%i%d;%dH", 79, 0), "\033[1;80H");
    EXPECT_STREQ(tgoto("\033Y%+ %+ ", 5, 2), "\033Y\"%");
    EXPECT_STREQ(tgoto("\033=%+ %+ ", 0, 0), "\033=  ");
}

TEST_F(TermcapTest, TermcapVariableNamesTheType) {
    // The doubled backslashes leave \E for the termcap parser to turn into Escape, while \b is
    // already a raw backspace byte when the parser sees it.
    setenv("TERMCAP", "xx|mine:co#100:li#40:up=\\EA:cm=\\EY%+ %+ :ce=\\EK:kl=\b:ku=\\EA:am:xn:", 1);
    read_description("mine");
    EXPECT_EQ(KL, nullptr) << "a single backspace is not a key";
    ASSERT_NE(KU, nullptr);
    EXPECT_STREQ(KU, "\033A");
    EXPECT_EQ(tgetnum("co"), 100);
    EXPECT_EQ(tgetnum("up"), -1) << "a string field is not a number";
    EXPECT_EQ(tgetflag("am"), 1);
    EXPECT_EQ(AM, 0) << "xn cancels automatic margins";
    EXPECT_EQ(*SO, '\0');
    EXPECT_STREQ(tgoto(CM, 1, 2), "\033Y\"!");
}

TEST_F(TermcapTest, TermcapForAnotherTypeFallsBackToTheTable) {
    // The 100 columns belong to another type and must not reach the answer; the 80 comes from the
    // table's ansi entry.
    setenv("TERMCAP", "other:co#100:", 1);
    ASSERT_EQ(tgetent(nullptr, "ansi"), 1);
    EXPECT_EQ(tgetnum("co"), 80);
}

TEST_F(TermcapTest, MissingRequiredCapabilitiesRefuseVisualMode) {
    setenv("TERMCAP", "bare:co#80:li#24:", 1);
    // Starting in visual mode makes the drop to MODE_EX visible.
    mode = MODE_VI;
    read_description("bare");
    EXPECT_EQ(canvi, 0);
    EXPECT_EQ(mode, MODE_EX);
    ASSERT_GE(msg_history().size(), 3u);
    EXPECT_EQ(msg_history()[0], "This termcap entry lacks the :up=: capability");
    EXPECT_EQ(msg_history()[1], "This termcap entry lacks the :cm=: capability");
    EXPECT_EQ(msg_history()[2], "This termcap entry lacks the :ce=: capability");
    // A missing required string ends up empty, not null as an optional one such as VB does.
    ASSERT_NE(UP, nullptr);
    EXPECT_STREQ(UP, "");
}

TEST_F(TermcapTest, SystemDatabaseServesOtherTerminals) {
    if (tgetent(nullptr, "xterm") != 1 || !tcap_system()) {
        GTEST_SKIP() << "the system's terminfo database has no xterm entry here";
    }
    read_description("xterm");
    ASSERT_NE(CM, nullptr);
    EXPECT_STREQ(tgoto(CM, 0, 24), "\033[25;1H");
    ASSERT_NE(KU, nullptr);
    EXPECT_EQ(KU[0], '\033');
    EXPECT_EQ(canvi, 1);
    screen();
    if (VB != nullptr) {
        o_flash[0] = 1;
        beep();
        std::string flashed = screen();
        EXPECT_FALSE(flashed.empty());
        // In terminfo strings "$<" opens a delay such as $<100/>, which must not appear as text on
        // the screen.
        EXPECT_EQ(flashed.find("$<"), std::string::npos) << "padding is applied, not sent";
    }
}

TEST_F(TermcapTest, UnknownTypeFallsBackToTheBuiltInAnsiDescription) {
    testing::internal::CaptureStderr();
    read_description("no-such-terminal-quill");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quill: unknown terminal type \"no-such-terminal-quill\": the built-in ANSI "
              "description is used\n");
    EXPECT_STREQ(termtype, ANSI_FALLBACK);
    EXPECT_EQ(canvi, 1) << "visual mode works";
    ASSERT_NE(CM, nullptr);
    EXPECT_STREQ(tgoto(CM, 0, 23), "\033[24;1H");
    ASSERT_NE(KU, nullptr);
    EXPECT_STREQ(KU, "\033OA") << "the keys an xterm sends in keypad mode";
    // KS and KU have to agree: after \033[?1h an xterm's up arrow sends \033OA instead of \033[A.
    EXPECT_STREQ(KS, "\033[?1h\033=");
    ASSERT_NE(kDel, nullptr);
    EXPECT_STREQ(kDel, "\033[3~");
}

TEST_F(TermcapTest, TooSmallScreenEndsTheProgram) {
    setenv("TERMCAP", "tiny:co#20:li#24:up=\\EA:cm=\\E[%d;%dH:ce=\\EK:", 1);
    // The check runs in a child process, so the exit does not end the test run. The "bare" entry
    // above passes with the same 24 lines, so the 20 columns are what is refused.
    EXPECT_EXIT(read_description("tiny"), testing::ExitedWithCode(2), "Screen too small");
}

TEST_F(TermcapTest, AnsiColorsBuildTheColorStrings) {
    read_description("ansi");
    // The low half of 0x1E is 8 (bold) plus color 6, the high half is color 1. ANSI swaps the red
    // and blue bits, so 6 becomes 3 and 1 becomes 4: 33;44;1. In 0x97 the top bit is blink, giving
    // 37;44;5.
    ansicolor(1, 0x1E);
    EXPECT_STREQ(SOcolor, "\033[m\033[33;44;1m");
    EXPECT_STREQ(SEcolor, "\033[m");
    ansicolor(0, 0x97);
    EXPECT_STREQ(normalcolor, "\033[m\033[37;44;5m");
    EXPECT_STREQ(MEcolor, normalcolor) << "end strings that were normal follow it";
    EXPECT_STREQ(SEcolor, normalcolor);
    // Only the normal color is sent at once; setting the standout color merely stored its strings.
    EXPECT_EQ(screen(), "\033[m\033[37;44;5m");
}

TEST_F(TermcapTest, ColorsOnOtherTerminalsAreRefused) {
    setenv("TERMCAP", "plain:up=^K:cm=\\EY%+ %+ :ce=\\EK:", 1);
    read_description("plain");
    tmpfd = 1000;
    ansicolor(1, 0x1E);
    tmpfd = -1;
    EXPECT_EQ(SOcolor[0], '\0');
    ASSERT_FALSE(msg_history().empty());
    EXPECT_EQ(msg_history().back(), "Don't know how to set colors for this terminal");
}

TEST_F(TermcapTest, TermcapFormSendsTheStrings) {
    read_description("ansi");
    screen();
    move(2, 3);
    addch('x');
    addch('\n');
    qaddstr("a\nb");
    clrtoeol();
    standout();
    standend();
    attrset(ATTR_UNDERLINE);
    attrset(ATTR_NORMAL);
    // move counts from zero, so row 2, column 3 is sent as 3;4. addch adds a carriage return to a
    // newline, but qaddstr passes its newline through unchanged.
    EXPECT_EQ(screen(), "\033[3;4Hx\n\ra\nb\033[K\033[7m\033[m\033[4m\033[m");
}

TEST_F(TermcapTest, TerminalModeStringsAroundASuspension) {
    setenv(
        "TERMCAP",
        "full:up=\\EA:cm=\\E[%i%d;%dH:ce=<CE>:ti=<TI>:te=<TE>:ks=<KS>:ke=<KE>:ve=<VE>:vs=<VS>:", 1);
    read_description("full");
    // The entry has no cursor strings beyond ve and vs, so CQ and CI take ve and CV takes vs.
    EXPECT_STREQ(CQ, "<VE>");
    EXPECT_STREQ(CV, "<VS>");
    EXPECT_STREQ(CI, "<VE>");
    mode = MODE_EX;
    resume_curses(true);
    EXPECT_EQ(screen(), "<KS>") << "ex mode keeps its lines in the terminal's scrollback";
    suspend_curses();
    EXPECT_EQ(screen(), "<VE><KE>") << "no full screen to leave";
    mode = MODE_VI;
    resume_curses(true);
    resume_curses(true);
    EXPECT_EQ(screen(), "<TI><KS>") << "entered once";
    oldcurs = KC_INPUT;
    suspend_curses();
    EXPECT_EQ(screen(), "<VE><TE><KE>");
    EXPECT_EQ(oldcurs, 0);
    endwin();
    EXPECT_EQ(screen(), "") << "a second end sends nothing";
    exwrote = 1;
    mode = MODE_EX;
    // Unlike the calls with true, this one switches from ex to visual mode itself, clears exwrote
    // and finishes by clearing the line.
    resume_curses(false);
    EXPECT_EQ(screen(), "<TI><KS><CE>");
    EXPECT_EQ(mode, MODE_VI);
    EXPECT_EQ(exwrote, 0);
    endwin();
}

TEST_F(TermcapTest, CharacterWindowFormSetsTheAttribute) {
    // SetUp turned this option off; with it on, attributes are recorded in vmode instead of being
    // sent as strings.
    o_pcbios[0] = 1;
    standout();
    EXPECT_EQ(vmode, ATTR_STANDOUT);
    standend();
    EXPECT_EQ(vmode, ATTR_NORMAL);
    attrset(ATTR_BOLD);
    EXPECT_EQ(vmode, ATTR_BOLD);
    attrset(ATTR_SELECTION);
    EXPECT_EQ(vmode, ATTR_NORMAL) << "the selection has a call of its own";
    visible_on();
    EXPECT_EQ(vmode, ATTR_SELECTION);
    visible_off();
    EXPECT_EQ(vmode, ATTR_NORMAL);
    addch('x');
    qaddstr("text");
    EXPECT_EQ(screen(), "") << "nothing goes to the standard output";
}

TEST_F(TermcapTest, InsertCharacterUsesInsertMode) {
    setenv("TERMCAP", "ins:up=\\EA:cm=\\E[%i%d;%dH:ce=\\EK:im=<IM>:ei=<EI>:ic=<IC>:", 1);
    read_description("ins");
    screen();
    insch('q');
    EXPECT_EQ(screen(), "<IM><IC>q<EI>");
}

TEST_F(TermcapTest, BatchSendsOnlyText) {
    batchmode = 1;
    move(2, 3);
    clrtoeol();
    standout();
    addch('x');
    addch('\n');
    EXPECT_EQ(screen(), "x\n");
}

TEST_F(TermcapTest, OutputBufferNeverOverflows) {
    read_description("ansi");
    // Three times KBUFSIZE forces the text out in pieces, and every byte must still arrive once
    // and in order.
    std::string text(3 * KBUFSIZE, 'y');
    qaddstr(text.c_str());
    EXPECT_EQ(screen(), text);
}

TEST_F(TermcapTest, QuickRefreshWaitsForMoreOutput) {
    qaddstr("abc");
    wqrefresh();
    // output is read directly because screen() would flush and hide that the text is still
    // waiting.
    EXPECT_EQ(output, "");
    EXPECT_EQ(screen(), "abc");
}

}  // namespace
}  // namespace quill::test
