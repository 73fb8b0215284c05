// The test terminal renders what the screen layer sends as an xterm would.
#include <gtest/gtest.h>

#include "support/test_terminal.h"

namespace quill::test {
namespace {

TEST(TestTerminal, MotionClearingAndLineEditsLandWhereAnXtermPutsThem) {
    TestTerminal t(4, 10);
    t.feed("one\r\ntwo\r\nthree\033[1;6Hx\033[2;2H\033[K");
    EXPECT_EQ(t.screen(), "one  x\nt\nthree\n\n");
    t.feed("\033[1;1H\033[L");  // insert a row at the top
    EXPECT_EQ(t.screen(), "\none  x\nt\nthree\n");
    t.feed("\033[2;1H\033[M");  // delete the second row
    EXPECT_EQ(t.screen(), "\nt\nthree\n\n");
    t.feed("\033[1;1H\033Mtop");  // reverse index at the top scrolls down
    EXPECT_EQ(t.screen(), "top\n\nt\nthree\n");
    EXPECT_EQ(t.cursor_row(), 0);
    EXPECT_EQ(t.cursor_column(), 3);
}

TEST(TestTerminal, TheLastColumnWrapsOnlyWhenTheNextCharacterComes) {
    TestTerminal t(3, 5);
    t.feed("abcde");
    EXPECT_EQ(t.cursor_row(), 0);
    t.feed("\r\nf");  // a newline after a full row goes to the next row only once
    EXPECT_EQ(t.screen(), "abcde\nf\n\n");
    t.feed("\033[3;1H12345\r\n");  // a newline on the bottom row scrolls
    EXPECT_EQ(t.screen(), "f\n12345\n\n");
}

TEST(TestTerminal, InsertModePushesTheRestOfTheRowRight) {
    TestTerminal t(2, 6);
    t.feed("abcdef\033[1;2H\033[4hXY\033[4lZ");  // e and f fall off the row
    EXPECT_EQ(t.screen(), "aXYZcd\n\n");
    EXPECT_EQ(t.cursor_column(), 4);
}

TEST(TestTerminal, AttributesAreKeptPerCell) {
    TestTerminal t(2, 10);
    t.feed("a\033[7mbc\033[27md\033[1me\033[m f");
    EXPECT_EQ(t.text(0), "abcde f");
    EXPECT_EQ(t.attributes(0), " rr b");
    t.feed("\a\a");
    EXPECT_EQ(t.bells(), 2);
    t.feed("\033]52;c;b25l\a\033]0;title\033\\g");  // the clipboard and the title show nowhere
    EXPECT_EQ(t.text(0), "abcde fg");
    EXPECT_EQ(t.bells(), 2);
}

TEST(TestTerminal, TheFullScreenPageComesBlankAndLeavingItRestoresTheLines) {
    TestTerminal t(2, 10);
    t.feed("shell");
    t.feed("\033[?1049h\033[Hvisual");
    EXPECT_EQ(t.screen(), "visual\n\n");
    t.feed("\033[?1049l");
    EXPECT_EQ(t.screen(), "shell\n\n");
    EXPECT_EQ(t.cursor_column(), 5);
}

}  // namespace
}  // namespace quill::test
