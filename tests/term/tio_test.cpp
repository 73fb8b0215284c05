/*
 * Tests key reading, maps, abbreviations, line entry and messages by feeding keys and comparing
 * what comes back and what reaches the screen. A typical case defines maps with mapkey, queues
 * keys with arrive(), then pulls them through getkey, getabkey or vgets; splitting a sequence over
 * several arrive() calls exercises the waiting for its rest. KeyTest collects keys,
 * AbbreviationTest adds visual mode and one abbreviation, and LineTest runs vgets and keeps the
 * entered text. Options, mode and batchmode are globals, set before the call that depends on them.
 */
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "ex/lquill.h"
#include "ex/optvar.h"
#include "term/curses.h"
#include "term/term_fixture.h"
#include "term/tio.h"

namespace quill::test {
namespace {

class KeyTest : public TermTest {
protected:
    // The next count keys for the context.
    std::string keys(int context, int count) {
        // Exactly count keys are read. Asking for more than the queue yields would reach the end
        // of input, which ends the program.
        std::string got;
        for (int i = 0; i < count; i++) {
            got += static_cast<char>(getkey(context));
        }
        return got;
    }
};

TEST_F(KeyTest, TwoFullMatchesExpandNothing) {
    mapkey("a", "x", KC_COMMAND, nullptr);
    mapkey("ab", "y", KC_COMMAND, nullptr);
    // Both keys arrive in one read, so "a" and "ab" are complete matches at the same time; neither
    // wins and the keys come back as typed.
    arrive("ab");
    EXPECT_EQ(keys(KC_COMMAND, 2), "ab");
}

TEST_F(KeyTest, SequenceArrivingByteByByteExpands) {
    mapkey("\033[A", "k", KC_COMMAND, nullptr);
    arrive("\033");
    arrive("[");
    arrive("A");
    arrive("x");
    EXPECT_EQ(keys(KC_COMMAND, 2), "kx");
}

TEST_F(KeyTest, ALoneEscapeIsWaitedOnOnce) {
    read_description("xterm");  // its cursor keys begin with Escape
    mapkey("\033[A", "k", KC_INPUT, nullptr);
    arrive("\033");
    int before = ttyread_fake_reads();
    EXPECT_EQ(getkey(KC_INPUT), '\033');
    // The Escape, then one wait for the rest of a key that found nothing: the maps and the
    // terminal's keys do not wait in turn.
    EXPECT_EQ(ttyread_fake_reads() - before, 2);
}

TEST_F(KeyTest, LonePrefixIsHandedOutWhenNothingFollows) {
    mapkey("#H", "k", KC_COMMAND, nullptr);
    arrive("#");
    EXPECT_EQ(getkey(KC_COMMAND), '#');
}

TEST_F(KeyTest, KeytimeZeroWaitsForTheNextKey) {
    o_keytime[0] = 0;
    mapkey("#H", "k", KC_COMMAND, nullptr);
    arrive("#");
    arrive("H");
    EXPECT_EQ(getkey(KC_COMMAND), 'k');
}

TEST_F(KeyTest, MapsApplyOnlyInTheirContexts) {
    mapkey("q", "w", KC_INPUT, nullptr);
    // The context belongs to each getkey call, not to the arrival, so two keys queued together can
    // be treated differently.
    arrive("qq");
    EXPECT_EQ(getkey(KC_COMMAND), 'q');
    EXPECT_EQ(getkey(KC_INPUT), 'w');
}

TEST_F(KeyTest, VisualMapRunsAsCommandsInInputMode) {
    mapkey("xx", "visual dd", KC_INPUT, nullptr);
    arrive("xxz");
    // The word "visual" is not sent; each key after it gets a ^O (\017) in front, so "dd" becomes
    // four keys and the typed z follows.
    EXPECT_EQ(keys(KC_INPUT, 5), "\017d\017dz");
}

TEST_F(KeyTest, StartUpArrowMapIsPlainInCommandMode) {
    mapkey("#H", "k", KC_COMMAND | KC_AS_VISUAL, "<Up>");
    arrive("#H#H");
    EXPECT_EQ(getkey(KC_COMMAND), 'k');
    // KC_AS_VISUAL makes the map work in input mode too, although only KC_COMMAND was named, and
    // adds the ^O there.
    EXPECT_EQ(keys(KC_INPUT, 2), "\017k");
}

// A terminal's cursor or function key that no map takes is one key: dropped where text is typed,
// one Escape elsewhere; keys of the same form the description does not name (F12, the modified
// forms) too. Sequences of no key's form stay the keys they are.
TEST_F(KeyTest, UnmappedTerminalKeysAreOneKey) {
    struct Case {
        int context;
        std::vector<std::string> arrivals;
        std::string expected;
    };
    // The x after a sequence shows what became of it: "x" alone means the key was dropped, "\033x"
    // that it turned into one Escape. Context 0 gets even the F5 sequence back raw.
    const Case cases[] = {
        {KC_INPUT, {"\033[15~x"}, "x"},       {KC_INPUT, {"\033", "[1", "5~", "x"}, "x"},
        {KC_INPUT, {"\033[1;5Ax"}, "x"},      {KC_INPUT, {"\033[24~\033OAx"}, "x"},
        {KC_REPLACE, {"\033[15;2~x"}, "x"},   {KC_EXLINE, {"\033[15~x"}, "x"},
        {KC_COMMAND, {"\033[15~x"}, "\033x"}, {KC_DEST_CHAR, {"\033[1;5A"}, "\033"},
        {KC_INPUT, {"\033Ocx"}, "\033Ocx"},   {KC_INPUT, {"\033[[x"}, "\033[[x"},
        {KC_INPUT, {"\033x"}, "\033x"},       {0, {"\033[15~"}, "\033[15~"},
    };
    char f5[] = "\033[15~";
    char up[] = "\033OA";
    // FKEY and KU are about to point at arrays local to this test, so the old pointers must be put
    // back before it returns.
    char *saved_f5 = FKEY[4];
    char *saved_up = KU;
    FKEY[4] = f5;
    KU = up;
    for (const Case &c : cases) {
        SCOPED_TRACE(printable(c.arrivals[0].c_str()));
        for (const std::string &arrival : c.arrivals) {
            arrive(arrival);
        }
        EXPECT_EQ(keys(c.context, static_cast<int>(c.expected.size())), c.expected);
    }
    FKEY[4] = saved_f5;
    KU = saved_up;
}

TEST_F(KeyTest, RemapExpandsExpansions) {
    mapkey("a", "b", KC_COMMAND, nullptr);
    mapkey("b", "c", KC_COMMAND, nullptr);
    arrive("ab");
    EXPECT_EQ(keys(KC_COMMAND, 2), "cc");
}

TEST_F(KeyTest, WithoutRemapOnlyTypedKeysAreLookedUp) {
    o_remap[0] = 0;
    mapkey("a", "b", KC_COMMAND, nullptr);
    mapkey("b", "c", KC_COMMAND, nullptr);
    // The typed a becomes b and stays b, because an expansion is not looked up again; the typed b
    // still becomes c.
    arrive("ab");
    EXPECT_EQ(keys(KC_COMMAND, 2), "bc");
}

TEST_F(KeyTest, SelfMappingKeyStopsExpanding) {
    // The expansion starts with its own key, so looking that x up again would expand without end.
    mapkey("x", "xa", KC_COMMAND, nullptr);
    arrive("x");
    EXPECT_EQ(getkey(KC_COMMAND), 'x');
    EXPECT_EQ(getkey(KC_COMMAND), 'a');
}

TEST_F(KeyTest, ExpansionThatDoesNotFitIsNotDone) {
    // After one key is taken 999 are waiting, so "abc" and "ab" are both refused. A refused
    // expansion leaves the queue untouched, hence the next key is still k.
    arrive(std::string(1000, 'k'));
    EXPECT_EQ(getkey(0), 'k');
    execmap(0, "abc", false);
    execmap(0, "ab", false);  // 999 + 2 > 1000
    EXPECT_EQ(getkey(0), 'k');
    execmap(0, "z", false);  // 998 + 1 fits
    EXPECT_EQ(getkey(0), 'z');
}

TEST_F(KeyTest, ExecmapReplacesTheRawKeys) {
    arrive("abcd");
    EXPECT_EQ(getkey(0), 'a');
    // The first argument counts the waiting keys to replace: b and c give way to XYZ and d stays.
    // With 0, as below, the text is inserted in front of what waits, and true adds a ^O before
    // each of its keys.
    execmap(2, "XYZ", false);
    EXPECT_EQ(keys(0, 4), "XYZd");
    arrive("q");
    execmap(0, "pq", true);
    EXPECT_EQ(keys(0, 5), "\017p\017qq");
}

TEST_F(KeyTest, RedefinedMapKeepsItsPlaceAndEmptyExpansionDeletes) {
    mapkey("a", "1", KC_COMMAND, "A");
    mapkey("b", "2", KC_COMMAND, "B");
    mapkey("a", "3", KC_COMMAND, "A");
    dumpkey(KC_COMMAND, false);
    EXPECT_EQ(screen(), "A        a        3\n\rB        b        2\n\r");
    mapkey("a", "", KC_COMMAND, nullptr);
    mapkey("zz", nullptr, KC_COMMAND, nullptr);  // not there: nothing happens
    dumpkey(KC_COMMAND, false);
    EXPECT_EQ(screen(), "B        b        2\n\r");
}

TEST_F(KeyTest, ListingShowsControlsAndVisual) {
    mapkey("#H", "k", KC_COMMAND | KC_AS_VISUAL, "<Up>");
    // Names and keys are padded to nine columns. This key is longer, so a single space separates
    // it from its expansion; a map without a name leaves the first column blank.
    mapkey("\x01longer-than-9", "\x7f", KC_INPUT, nullptr);
    dumpkey(KC_INPUT, false);
    EXPECT_EQ(screen(), "<Up>     #H       visual k\n\r         ^Alonger-than-9 ^?\n\r");
    dumpkey(KC_COMMAND, false);
    EXPECT_EQ(screen(), "<Up>     #H       k\n\r");
}

TEST_F(KeyTest, OverLongMapTextIsRefused) {
    std::string huge(1200, 'x');
    mapkey("q", huge.c_str(), KC_COMMAND, nullptr);
    mapkey(huge.c_str(), "q", KC_COMMAND, nullptr);
    // Discards the refusal messages so that the next screen() holds the listing alone.
    screen();
    dumpkey(KC_COMMAND, false);
    EXPECT_EQ(screen(), "");
    ASSERT_EQ(msg_history().size(), 2u);
    EXPECT_EQ(msg_history()[0], "Map text too long");
}

TEST_F(KeyTest, EraseKeyReadsAsBackspace) {
    // The explicit length keeps the NUL byte, which a plain string literal would lose.
    arrive(std::string("\0", 1));
    EXPECT_EQ(getkey(0), '\b');
    ERASEKEY = 127;
    arrive("\x7f");
    EXPECT_EQ(getkey(0), '\b');
}

TEST_F(KeyTest, HighCharactersComeBackNegative) {
    arrive("\xe9");
    // The byte is returned as a signed char: 0xe9 is 233, and 233 - 256 is -23.
    EXPECT_EQ(getkey(0), -23);
}

TEST_F(KeyTest, BeepDropsTypeAhead) {
    arrive("abc");
    EXPECT_EQ(getkey(0), 'a');
    o_flash[0] = 0;
    beep();
    arrive("z");
    EXPECT_EQ(getkey(0), 'z');
    EXPECT_EQ(screen(), "\a");
}

TEST_F(KeyTest, BeepKeepsTheRestOfAScript) {
    batchmode = 1;
    o_flash[0] = 0;
    arrive("abc");
    EXPECT_EQ(getkey(0), 'a');
    // Outside batch mode this would throw away "bc" as type-ahead; in a script those are commands
    // still to be run.
    beep();
    EXPECT_EQ(getkey(0), 'b');
    EXPECT_EQ(screen(), "") << "no bell in the output of a script";
}

TEST_F(KeyTest, EndOfInputEndsTheProgramWithTheExitCode) {
    exitcode = 5;
    EXPECT_EXIT(getkey(0), testing::ExitedWithCode(5), "");
}

class AbbreviationTest : public KeyTest {
protected:
    void SetUp() override {
        KeyTest::SetUp();
        mode = MODE_VI;
        mapkey("teh", "the", KC_INPUT, "abbr");
    }
};

TEST_F(AbbreviationTest, ExpandsAWholeWordBeforeAPunctuationKey) {
    struct Case {
        const char *text;
        std::string typed;
        std::string expected;
    };
    // An expansion erases the word with one backspace per character, then gives the new text and
    // the typed key. It does not happen for "steh", where teh is not a whole word, nor for x,
    // which continues the word, nor for a backspace.
    const std::vector<Case> cases = {
        {"teh", " ", "\b\b\bthe "}, {"say teh", ".", "\b\b\bthe."}, {"steh", " x", " x"},
        {"teh", "xy", "xy"},        {"teh", "\b ", "\b "},
    };
    for (const Case &c : cases) {
        tio_reset();
        mapkey("teh", "the", KC_INPUT, "abbr");
        arrive(c.typed);
        std::string got;
        int length = static_cast<int>(std::strlen(c.text));
        got += static_cast<char>(getabkey(KC_INPUT, c.text, length));
        size_t want = c.expected.size();
        while (got.size() < want) {
            got += static_cast<char>(getkey(KC_INPUT));
        }
        EXPECT_EQ(got, c.expected) << c.text << " + " << printable(c.typed.c_str());
    }
}

TEST_F(AbbreviationTest, NotInExMode) {
    mode = MODE_EX;
    arrive(" ");
    EXPECT_EQ(getabkey(KC_INPUT, "teh", 3), ' ');
}

TEST_F(AbbreviationTest, LongWordIsErasedInPiecesOfFifteen) {
    std::string word(20, 'w');
    mapkey(word.c_str(), "W", KC_INPUT, "abbr");
    arrive(" ");
    std::string got;
    got += static_cast<char>(getabkey(KC_INPUT, word.c_str(), 20));
    // getabkey has already returned the first of 22 keys: 20 backspaces, the W and the space.
    for (int i = 0; i < 21; i++) {
        got += static_cast<char>(getkey(KC_INPUT));
    }
    EXPECT_EQ(got, std::string(20, '\b') + "W ");
}

TEST_F(KeyTest, SavedMapsAndAbbreviations) {
    mapkey("#H", "k", KC_COMMAND | KC_AS_VISUAL, "<Up>");
    mapkey("#3", "visual dd", KC_COMMAND, "#3");
    mapkey("x", "d w|", KC_COMMAND, nullptr);
    mapkey("jj", "\033", KC_INPUT, nullptr);
    mapkey("teh", "the", KC_INPUT | KC_REPLACE | KC_EXLINE, "abbr");
    mapkey("adn", "and", KC_INPUT | KC_REPLACE, "abbr");
    int fd = open(dir.file("saved").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // false writes the maps and true the abbreviations. The "<Up>" map is left out, the visual map
    // needs both a map and a map! line, and ^V (\026) protects spaces, bars and control
    // characters. An abbreviation gets the "!" only when it also covers KC_EXLINE.
    savemaps(fd, false);
    savemaps(fd, true);
    close(fd);
    EXPECT_EQ(read_file(dir.file("saved")), "map #3 dd\n"
                                            "map! #3 visual dd\n"
                                            "map x d\026 w\026|\n"
                                            "map! jj \026\033\n"
                                            "abbr! teh the\n"
                                            "abbr adn and\n");
}

TEST_F(KeyTest, PrintableShowsControlCharacters) {
    EXPECT_STREQ(printable("a\x01\x1b\x7f z"), "a^A^[^? z");
    std::string huge(3000, '\x01');
    // 3000 control characters need two places each, 6000 in all, so the result is cut.
    EXPECT_EQ(std::strlen(printable(huge.c_str())), static_cast<size_t>(BLKSIZE - 2));
}

class LineTest : public KeyTest {
protected:
    // size includes the terminator, so 4 leaves room for three characters. A negative result means
    // the line was given up; text then keeps its earlier value.
    int read_line(const std::string &typed, int size = 150) {
        arrive(typed);
        int got = vgets(':', line, size);
        if (got >= 0) {
            text.assign(line, static_cast<size_t>(got));
        }
        return got;
    }
    char line[2048] = {};
    std::string text;
};

TEST_F(LineTest, EditingKeys) {
    struct Case {
        std::string typed;
        int result;
        std::string expected;
    };
    // ^U (\x15) erases the line, and ^W (\x17) the last word with the blanks after it. ^V (\x16)
    // makes the next key literal, except a newline, which still ends the line. Erasing when
    // nothing is left gives the line up with -1. Some literals are split because a hex escape
    // would otherwise take the following a or b as a digit.
    const std::vector<Case> cases = {
        {"abc\n", 3, "abc"},
        {"abc\bd\r", 3, "abd"},
        {"abc\x15xy\n", 2, "xy"},
        {"foo bar  \x17"
         "baz\n",
         7, "foo baz"},
        {"a\x16\bb\n", 3, "a\bb"},
        {"a\x16\n", 1, "a"},
        {"ab\033", 2, "ab"},
        {"\x0f"
         "a\n",
         1, "a"},
        {"\x04", -1, ""},
        {"\b", -1, ""},
        {"\x17", -1, ""},
        {"a\b\b", -1, ""},
        {"\x10x\n", 1, "x"},
    };
    for (const Case &c : cases) {
        tio_reset();
        text.clear();
        EXPECT_EQ(read_line(c.typed), c.result) << printable(c.typed.c_str());
        if (c.result >= 0) {
            EXPECT_EQ(text, c.expected) << printable(c.typed.c_str());
        }
    }
}

TEST_F(LineTest, TabWidthCountsFromThePrompt) {
    EXPECT_EQ(read_line("ab\t\b\t\n"), 3);
    EXPECT_EQ(text, "ab\t");
    // The prompt fills column 0 and "ab" columns 1 and 2, so the tab runs from 3 to 8: five
    // spaces, and five backspaces to erase it. With tab stops of 4 a tab right after the prompt is
    // three wide.
    EXPECT_EQ(screen(), ":ab     \b\b\b\b\b     ");
    o_tabstop[0] = 4;
    EXPECT_EQ(read_line("\tx\x01\x7f\n"), 4);
    EXPECT_EQ(screen(), ":   x^A^?");
}

TEST_F(LineTest, ExModeClearsAfterErasing) {
    read_description("ansi");
    screen();
    EXPECT_EQ(read_line("ab\b\n"), 1);
    EXPECT_EQ(screen(), "\033[25;1H:\033[Kab\b\033[K\033[K");
}

TEST_F(LineTest, FullBufferBeepsAndKeepsWhatFits) {
    o_flash[0] = 0;
    // The newline must come in a later arrival: the d that does not fit beeps, and a beep drops
    // keys already read ahead.
    arrive("abcd");
    EXPECT_EQ(read_line("\n", 4), 3);
    EXPECT_EQ(text, "abc");
    EXPECT_NE(screen().find('\a'), std::string::npos);
}

TEST_F(LineTest, OverLongScriptLineIsCutAndTheScriptGoesOn) {
    batchmode = 1;
    arrive("abcdefg\nxy\n");
    EXPECT_EQ(read_line("", 4), 3);
    EXPECT_EQ(text, "abc");
    // The rest of the first line, "defg", was skipped up to its newline, so this read starts at
    // xy.
    EXPECT_EQ(read_line("", 4), 2);
    EXPECT_EQ(text, "xy");
}

TEST_F(LineTest, LongLineIsCoveredByTheWidthRecord) {
    std::string typed(2000, '\t');
    EXPECT_EQ(read_line(typed + "\n", 2048), 2000);
    // Exactly 2000 erasures empty the line without giving it up; the y is then its only character.
    EXPECT_EQ(read_line(std::string(2000, 'x') + std::string(2000, '\b') + "y\n", 2048), 1);
}

TEST_F(LineTest, DigraphTakesTheErasedCharacter) {
    o_digraph[0] = 1;
    mode = MODE_VI;
    EXPECT_EQ(read_line("a\be\n"), 1);
    EXPECT_EQ(text, "\xe6");  // the code page's byte of the character the pair names
    text_encoding = TextEncoding::Utf8;
    // Lengths count bytes: the pair gives a two-byte character and the x makes three. Erasing such
    // a character below removes both bytes.
    EXPECT_EQ(read_line("e\b'x\n"), 3);
    EXPECT_EQ(text, "\xc3\xa9x");
    EXPECT_EQ(read_line("\xc3\xa9\b'\n"), 1);  // no pair: the erased character is gone
    EXPECT_EQ(text, "'");
}

TEST_F(LineTest, BatchShowsNothing) {
    batchmode = 1;
    EXPECT_EQ(read_line("ab\b\tc\n"), 3);
    EXPECT_EQ(text, "a\tc");
    EXPECT_EQ(screen(), "");
}

TEST_F(LineTest, VisualModeAppliesExlineAbbreviations) {
    mode = MODE_VI;
    mapkey("teh", "the", KC_EXLINE, "abbr");
    // The slash counts as a word boundary, so "teh" is a whole word when the space arrives.
    EXPECT_EQ(read_line("s/teh \n"), 6);
    EXPECT_EQ(text, "s/the ");
}

class MessageTest : public TermTest {};

TEST_F(MessageTest, ExModeWritesAtOnce) {
    msg("hello %d\nagain", 5);
    // Each newline, including the one inside the text, goes out as \n\r; a script's output below
    // gets a bare \n.
    EXPECT_EQ(screen(), "hello 5\n\ragain\n\r");
    EXPECT_EQ(exwrote, 1);
    batchmode = 1;
    msg("plain");
    EXPECT_EQ(screen(), "plain\n");
}

TEST_F(MessageTest, OneVisualMessageIsAStandoutLine) {
    read_description("ansi");
    screen();
    mode = MODE_VI;
    msg("one");
    EXPECT_EQ(screen(), "");
    flushmsg();
    EXPECT_EQ(screen(), "\033[25;1H\033[7m one \033[m\033[K");
}

TEST_F(MessageTest, TwoVisualMessagesAreShownTogether) {
    mode = MODE_VI;
    msg("one");
    msg("two");
    flushmsg();
    // With a second message waiting, both are written as plain lines rather than one line with a
    // space on either side.
    EXPECT_EQ(screen(), "one\n\rtwo\n\r");
    flushmsg();
    EXPECT_EQ(screen(), "");
    ASSERT_EQ(msg_history().size(), 2u);
}

TEST_F(MessageTest, PendingMessageShowsAtTheNextKeyRead) {
    mode = MODE_VI;
    o_optimize[0] = 1;
    msg("wait");
    arrive("x");
    EXPECT_EQ(getkey(0), 'x');
    EXPECT_EQ(screen(), " wait ");
}

TEST_F(MessageTest, LongMessagesAreCutInVisualMode) {
    std::string long_text(300, 'm');
    mode = MODE_VI;
    msg("%s", long_text.c_str());
    // The cut is made before the message is recorded, so the history holds the short form as well.
    EXPECT_EQ(msg_history().back().size(), 79u);
    mode = MODE_EX;
    msg("%s", long_text.c_str());
    EXPECT_EQ(msg_history().back(), long_text);
}

TEST_F(MessageTest, EndmsgsEndsAPendingMessageWithANewline) {
    mode = MODE_VI;
    endmsgs();
    EXPECT_EQ(screen(), "");
    msg("bye");
    endmsgs();
    // The waiting message is shown first, and the newline after it keeps later output off its
    // line.
    EXPECT_EQ(screen(), " bye \n\r");
}

}  // namespace
}  // namespace quill::test
