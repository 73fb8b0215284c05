// The terminal form of the curses layer follows what the terminal shows: where the cursor
// stands, which rows are blank, whether insert mode is on. These cases check the bytes it then
// saves, and that it stops trusting what it cannot follow.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "ex/optvar.h"
#include "support/test_terminal.h"
#include "term/curses.h"
#include "term/term_fixture.h"

namespace quill::test {
namespace {

// An xterm-like description with home, cursor left (a backspace), clear to the end of the
// screen and the deferred wrap; the cases add or leave out flags.
std::string description(const std::string &flags) {
    return "trk:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:cd=\\E[J:ho=\\E[H:le=\b:im=\\E[4h:ei=\\E[4l:"
           "so=\\E[7m:se=\\E[m:li#24:co#80:" +
           flags;
}

class CursesFollowing : public TermcapTest {
protected:
    void SetUp() override {
        TermcapTest::SetUp();
        use("am:xn:");
    }
    void use(const std::string &flags) {
        setenv("TERMCAP", description(flags).c_str(), 1);
        read_description("trk");
        LINES = 24;
        COLS = 80;
        screen();
    }
};

TEST_F(CursesFollowing, AMoveFromAKnownPlaceTakesTheShortestWay) {
    struct Case {
        int row, column;       // where the cursor goes from row 5, column 11
        const char *expected;  // what is sent for it
    };
    const Case cases[] = {
        {5, 11, ""},              // already there
        {5, 0, "\r"},             // the start of the row
        {5, 9, "\b\b"},           // a little to the left
        {6, 0, "\r\n"},           // the next row's start
        {8, 0, "\r\n\n\n"},       // a few rows down
        {4, 11, "\033[A"},        // one row up
        {0, 0, "\033[H"},         // home
        {20, 30, "\033[21;31H"},  // anywhere else
        {5, 40, "\033[6;41H"},    // far right on the same row
        {12, 0, "\033[13;1H"},    // too many rows down for line feeds
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        move(5, 10);
        addch('a');
        screen();
        move(c.row, c.column);
        addch('z');
        EXPECT_EQ(screen(), std::string(c.expected) + "z");
    }
}

TEST_F(CursesFollowing, OnlyTheLastOfSeveralMovesIsSent) {
    move(3, 4);
    move(10, 0);
    move(7, 2);
    addch('x');
    EXPECT_EQ(screen(), "\033[8;3Hx");
    move(1, 1);
    wrefresh();  // a move still waiting goes out with the refresh
    EXPECT_EQ(screen(), "\033[2;2H");
}

TEST_F(CursesFollowing, AFullRowEndsWithoutANewlineWhereTheTerminalWrapsAtTheNextCharacter) {
    struct Case {
        const char *flags;
        const char *between;  // what goes between the full row and the next row's text
    };
    const Case cases[] = {
        {"am:xn:", ""},  // the deferred wrap takes the cursor there
        {"", "\r\n"},    // no margins: the cursor stays on the last column
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        use(c.flags);
        move(3, 0);
        addch('x');
        screen();
        for (int i = 1; i < 80; i++) {
            addch('x');
        }
        newline();
        addch('y');
        EXPECT_EQ(screen(), std::string(79, 'x') + c.between + "y");
        TestTerminal terminal(24, 80);
        terminal.feed("\033[4;1H" + std::string(80, 'x') + c.between + "y");
        EXPECT_EQ(terminal.text(4), "y");
    }
}

TEST_F(CursesFollowing, RowsKnownBlankAreNotClearedAgain) {
    ASSERT_TRUE(curses_clear_screen());
    EXPECT_EQ(screen(), "\033[H\033[J");
    move(2, 0);
    clrtoeol();  // blank since the clear
    addch('a');
    clrtoeol();                    // after the text: blank still
    EXPECT_EQ(screen(), "\n\na");  // line feeds down from the top left
    move(2, 0);
    clrtoeol();  // the text is cleared
    clrtoeol();  // a whole row cleared is blank again
    EXPECT_EQ(screen(), "\r\033[K");
    standout();
    move(4, 0);
    clrtoeol();  // with an attribute on, a clear may colour the row: it is sent
    standend();
    EXPECT_EQ(screen(), "\033[7m\n\n\033[K\033[m");
}

TEST_F(CursesFollowing, WhatCannotBeFollowedIsNoLongerTrusted) {
    struct Case {
        const char *name;
        void (*upset)();  // something whose effect on the screen is not known
    };
    const Case cases[] = {
        {"the screen forgotten", [] { curses_forget_screen(); }},
        {"a program ran",
         [] {
             suspend_curses();
             resume_curses(true);
         }},
        {"the normal colour changed", [] { ansicolor(0, 0x17); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        use("am:xn:");
        curses_clear_screen();
        c.upset();
        screen();
        move(2, 0);
        clrtoeol();
        EXPECT_NE(screen().find("\033[K"), std::string::npos);
    }
}

TEST_F(CursesFollowing, InsertModeStaysOnBetweenCharactersWhereTheCursorMayMoveInIt) {
    struct Case {
        const char *flags;
        const char *expected;  // two characters put in, a refresh between, then text
    };
    const Case cases[] = {
        {"am:xn:mi:", "\033[4ha\033[1;6Hb\033[4lc"},
        {"am:xn:", "\033[4ha\033[4l\033[1;6H\033[4hb\033[4lc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        use(c.flags);
        move(0, 0);
        addch('0');
        screen();
        insch('a');
        wrefresh();
        move(0, 5);
        insch('b');
        addch('c');
        EXPECT_EQ(screen(), c.expected);
    }
}

}  // namespace
}  // namespace quill::test
