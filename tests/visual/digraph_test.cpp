/*
 * Checks the two-key character table: looking pairs up, defining and removing them, listing them
 * on the ex output and saving them as commands. The tests share the table, the option that
 * switches lookups on, and the screen width, which SetUp() puts in a known state and TearDown()
 * restores where a test changes it. Screen output is caught in a string of the fixture, so
 * listings can be compared byte by byte. Saved entries go through a real file and are fed back to
 * do_digraph() to show that they survive the round trip.
 */
#include "visual/digraph.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "ex/optvar.h"
#include "support/fixture.h"
#include "term/curses.h"
#include "term/tio.h"

namespace quill {
namespace {

using test::EditorTest;

// A byte as the key reader gives it: 128..255 as -128..-1.
constexpr int key(int byte) {
    // The cast keeps the low eight bits and reads them as signed: 0x91 is 145 and becomes 145 -
    // 256 = -111, while values up to 127 stay as they are.
    return static_cast<signed char>(byte);
}

class DigraphTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        o_digraph[0] = 1;
        o_pcbios[0] = 0;
        // One listing test narrows COLS, which is global, so the old width is kept for TearDown().
        saved_cols = COLS;
        curses_capture(&output);
    }
    void TearDown() override {
        // The capture points at a member of this fixture, so it is detached before that string is
        // destroyed.
        curses_capture(nullptr);
        COLS = saved_cols;
        EditorTest::TearDown();
    }

    // What :digraph (bang 0) or :digraph! writes on the ex output.
    std::string listing(int bang) {
        // An empty argument asks for the list instead of a definition. wrefresh() pushes pending
        // output into the captured string, which is then cleared so that the next call returns its
        // own text only.
        do_digraph(bang, "");
        wrefresh();
        std::string shown = output;
        output.clear();
        return shown;
    }

    // EXPECT is used here because the ASSERT macros of GoogleTest need a function that returns
    // void. O_TRUNC lets one test save twice under the same name without old text remaining.
    std::string saved(const std::string &name = "saved") {
        std::string path = dir.file(name);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(savedigs(fd));
        close(fd);
        return test::read_file(path);
    }

    int saved_cols = 80;
    std::string output;  // the ex output, captured
};

// One expected pair: keys holds exactly two characters, and code is the plain byte value, passed
// through key() before it is compared.
struct BuiltinCase {
    const char *keys;
    int code;
};

// The documented built-in set: the character of code page 437 that each pair names.
constexpr BuiltinCase builtin_cases[] = {
    {"u\"", 0x81}, {"e'", 0x82},  {"a^", 0x83},  {"a\"", 0x84}, {"a`", 0x85},  {"a@", 0x86},
    {"c,", 0x87},  {"e^", 0x88},  {"e\"", 0x89}, {"e`", 0x8A},  {"i\"", 0x8B}, {"i^", 0x8C},
    {"i`", 0x8D},  {"A\"", 0x8E}, {"A@", 0x8F},  {"E'", 0x90},  {"ae", 0x91},  {"AE", 0x92},
    {"o^", 0x93},  {"o\"", 0x94}, {"o`", 0x95},  {"u^", 0x96},  {"u`", 0x97},  {"y\"", 0x98},
    {"O\"", 0x99}, {"U\"", 0x9A}, {"a'", 0xA0},  {"i'", 0xA1},  {"o'", 0xA2},  {"u'", 0xA3},
    {"n~", 0xA4},  {"N~", 0xA5},  {"a-", 0xA6},  {"o-", 0xA7},  {"~?", 0xA8},  {"~!", 0xAD},
    {"\"<", 0xAE}, {"\">", 0xAF}, {"2/", 0xAB},  {"4/", 0xAC},  {"^+", 0xBB},  {"^q", 0xBC},
    {"^c", 0xBD},  {"^r", 0xBE},  {"^t", 0xBF},  {"pp", 0xDD},  {"^^", 0xDE},  {"oo", 0xDF},
    {"*a", 0xE0},  {"*b", 0xE1},  {"*p", 0xE3},  {"*S", 0xE4},  {"*s", 0xE5},  {"*u", 0xE6},
    {"*t", 0xE7},  {"*P", 0xE8},  {"*T", 0xE9},  {"*O", 0xEA},  {"*d", 0xEB},  {"*H", 0xEC},
    {"*h", 0xED},  {"*E", 0xEE},  {"*N", 0xEF},  {"eq", 0xF0},  {"pm", 0xF1},  {"ge", 0xF2},
    {"le", 0xF3},  {"*I", 0xF4},  {"*i", 0xF5},  {"*/", 0xF6},  {"*=", 0xF7},  {"sq", 0xFB},
    {"^n", 0xFC},  {"^2", 0xFD},  {"^3", 0xFE},  {"^_", 0xFF},
};
// Stops the build when the built-in table grows or shrinks without this list following it.
static_assert(sizeof builtin_cases / sizeof builtin_cases[0] == BUILTIN_DIGRAPH_COUNT);

TEST_F(DigraphTest, EveryBuiltinPairGivesItsCharacterInEitherOrder) {
    for (const BuiltinCase &c : builtin_cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(digraph(c.keys[0], c.keys[1]), key(c.code));
        EXPECT_EQ(digraph(c.keys[1], c.keys[0]), key(c.code));
    }
}

// There are two ways to get no digraph: q and z have no entry, and a and e have one but the option
// is off. Both give back the second key.
TEST_F(DigraphTest, WithoutTheOptionOrAnEntryTheSecondCharacterStands) {
    EXPECT_EQ(digraph('q', 'z'), 'z');
    o_digraph[0] = 0;
    EXPECT_EQ(digraph('a', 'e'), 'e');
}

TEST_F(DigraphTest, OnlyTheLowEightBitsOfTheKeysCount) {
    // 'a' + 0x100 is 0x161 and keeps 0x61, and 'e' - 0x200 is negative but still ends in 0x65, so
    // the lookup finds ae.
    EXPECT_EQ(digraph('a' + 0x100, 'e' - 0x200), key(0x91));
    // A byte above 127 as the key reader gives it, or as a plain byte value.
    ASSERT_TRUE(do_digraph(1, "x\xE9 y"));
    EXPECT_EQ(digraph(key(0xE9), 'x'), 'y');
    EXPECT_EQ(digraph('x', 0xE9), 'y');
}

// Without bang the result is or-ed with 0x80, so f (0x66) is stored as 0xE6; with bang it is
// stored as 0x66. Defining a pair again replaces its result, and any run of blanks and tabs may
// separate the pair from the result.
TEST_F(DigraphTest, DefiningSetsBitSevenUnlessBang) {
    ASSERT_TRUE(do_digraph(0, "ae f"));
    EXPECT_EQ(digraph('e', 'a'), key(0xE6));
    ASSERT_TRUE(do_digraph(1, "ae f"));
    EXPECT_EQ(digraph('a', 'e'), 'f');
    ASSERT_TRUE(do_digraph(1, "qz \t \tw"));
    EXPECT_EQ(digraph('z', 'q'), 'w');
}

// Trailing blanks count as no result, so "ea  " asks for a removal as "ae" does. The message says
// ae because a pair is kept with its smaller character first, whichever way it was typed.
TEST_F(DigraphTest, APairWithoutResultIsRemovedOnce) {
    ASSERT_TRUE(do_digraph(0, "ae"));
    EXPECT_EQ(digraph('a', 'e'), 'e');
    msg_history_clear();
    EXPECT_FALSE(do_digraph(0, "ea  "));
    ASSERT_EQ(msg_history().size(), 1u);
    EXPECT_EQ(msg_history()[0], "ae not a digraph");
}

TEST_F(DigraphTest, OneCharacterIsRefused) {
    msg_history_clear();
    EXPECT_FALSE(do_digraph(0, "x"));
    ASSERT_EQ(msg_history().size(), 1u);
    EXPECT_EQ(msg_history()[0], "Digraphs must be composed of two characters");
}

TEST_F(DigraphTest, ListWithoutBangShowsOnlyUserEntriesInOrderOfDefinition) {
    EXPECT_EQ(listing(0), "\n\r");
    ASSERT_TRUE(do_digraph(1, "zy x"));
    ASSERT_TRUE(do_digraph(1, "ae w"));  // an overridden built-in entry becomes user-defined
    ASSERT_TRUE(do_digraph(1, "bc v"));
    // The redefined ae keeps its built-in place ahead of the added pairs, although zy was defined
    // before it. zy is shown as yz, smaller character first.
    EXPECT_EQ(listing(0), "   ae w   yz x   bc v\n\r");
}

TEST_F(DigraphTest, ListWithBangShowsAllEntriesWrappedBeforeTheScreenWidth) {
    std::string all = listing(1);
    ASSERT_GE(all.size(), 2u);
    // Each entry takes seven columns: three blanks, the pair, a blank and the result.
    EXPECT_EQ(all.substr(0, 7), "   \"u \x81");
    EXPECT_EQ(all.substr(all.size() - 9), "   ^_ \xFF\n\r");
    // 80 columns hold 11 entries a row: 7 rows, the last with 10.
    std::vector<std::string> rows;
    for (size_t start = 0, end; (end = all.find("\n\r", start)) != std::string::npos;
         start = end + 2) {
        rows.push_back(all.substr(start, end - start));
    }
    ASSERT_EQ(rows.size(), 7u);
    for (size_t i = 0; i < 6; ++i) {
        // Eleven entries fill 77 columns; a twelfth would reach 84, past the 80 of the screen.
        EXPECT_EQ(rows[i].size(), 77u) << "row " << i;
    }
    EXPECT_EQ(rows[6].size(), 70u);

    // A row breaks as soon as the column would reach the width, so 21 columns hold two entries.
    COLS = 21;
    free_digs();
    ASSERT_TRUE(do_digraph(1, "ab 1"));
    ASSERT_TRUE(do_digraph(1, "cd 2"));
    ASSERT_TRUE(do_digraph(1, "ef 3"));
    // Two entries end at column 14 and a third would end at 21, which equals the width and so
    // already breaks the row.
    EXPECT_EQ(listing(0), "   ab 1   cd 2\n\r   ef 3\n\r");
}

TEST_F(DigraphTest, SavingWritesUserEntriesAsCommandsThatReadBack) {
    EXPECT_EQ(saved(), "");
    ASSERT_TRUE(do_digraph(1, "xy z"));
    ASSERT_TRUE(do_digraph(0, "ba c"));
    ASSERT_TRUE(do_digraph(0, "e`"));  // removing a built-in entry leaves nothing to save
    std::string text = saved();
    // Saving uses the bang form because the stored byte is final. Read back without bang, z (0x7A)
    // would turn into 0xFA.
    EXPECT_EQ(text, "digraph! xy z\ndigraph! ab \xE3\n");

    // The table is emptied first, so what is saved again can only come from the lines read back.
    free_digs();
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        std::string line = text.substr(start, end - start);
        ASSERT_EQ(line.rfind("digraph! ", 0), 0u) << line;
        // Nine is the length of "digraph! ", the part that do_digraph() does not take.
        ASSERT_TRUE(do_digraph(1, line.c_str() + 9)) << line;
    }
    EXPECT_EQ(saved("again"), text);
    EXPECT_EQ(digraph('a', 'b'), key(0xE3));
}

TEST_F(DigraphTest, SavingToABadDescriptorFails) {
    ASSERT_TRUE(do_digraph(1, "xy z"));
    EXPECT_FALSE(savedigs(-1));
}

// load_builtin_digraphs() marks the end of loading. The pair ab defined before it survives the
// load but is not listed as a user entry, until it is defined again afterwards: d (0x64) then
// shows as 0xE4.
TEST_F(DigraphTest, EntriesBeforeTheEndOfLoadingAreNotUserDefined) {
    digraph_reset();
    ASSERT_TRUE(do_digraph(0, "ab c"));
    EXPECT_EQ(listing(0), "\n\r");
    load_builtin_digraphs();
    EXPECT_EQ(digraph('a', 'b'), key(0xE3));
    EXPECT_EQ(digraph('a', 'e'), key(0x91));
    EXPECT_EQ(listing(0), "\n\r");
    ASSERT_TRUE(do_digraph(0, "ab d"));
    EXPECT_EQ(listing(0), "   ab \xE4\n\r");
}

// free_digs() drops built-in entries too, so even the full listing is only the closing line break.
TEST_F(DigraphTest, FreeingEmptiesTheList) {
    free_digs();
    EXPECT_EQ(digraph('a', 'e'), 'e');
    EXPECT_EQ(listing(1), "\n\r");
}

}  // namespace
}  // namespace quill
