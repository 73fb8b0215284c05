// Finding a character in the line: f F t T with counts, and their repeats ; and ,.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "visual/move3.h"
#include "visual/move_support.h"

namespace quill {
namespace {

using test::at;
using test::show;

class FindCharacter : public test::MovementTest {
protected:
    // a0 b1 c2 a3 b4 c5 a6 b7 c8
    void SetUp() override {
        MovementTest::SetUp();
        load("abcabcabc\nnext\n");
    }
};

struct FindCase {
    FindCharMove movement;
    const char *name;
    int from;
    long count;
    int ch;
    LINEPOS expected;
};

// A count of 0 acts as 1, and the character under the cursor is not counted: from column 0 the a's
// are at 3 and 6, so 2fa gives 6 and 3fa fails. The n is on the next line, out of reach. t stops
// one column short of what f finds, and T one column after what F finds.
TEST_F(FindCharacter, FindsTheCountthOccurrenceInTheLineOnly) {
    const std::vector<FindCase> cases = {
        {m_fch, "f", 0, 0, 'c', at(1, 2)},  {m_fch, "f", 0, 2, 'c', at(1, 5)},
        {m_fch, "f", 0, 2, 'a', at(1, 6)},  {m_fch, "f", 0, 3, 'a', 0},
        {m_fch, "f", 8, 0, 'n', 0},         {m_fch, "f", 0, 0, 'z', 0},
        {m__Fch, "F", 8, 0, 'a', at(1, 6)}, {m__Fch, "F", 8, 3, 'a', at(1, 0)},
        {m__Fch, "F", 0, 0, 'a', 0},        {m__Fch, "F", 8, 4, 'b', 0},
        {m_tch, "t", 0, 0, 'c', at(1, 1)},  {m_tch, "t", 0, 2, 'a', at(1, 5)},
        {m_tch, "t", 0, 0, 'b', at(1, 0)},  {m_tch, "t", 0, 4, 'a', 0},
        {m__Tch, "T", 8, 0, 'a', at(1, 7)}, {m__Tch, "T", 8, 0, 'b', at(1, 8)},
        {m__Tch, "T", 8, 3, 'a', at(1, 1)}, {m__Tch, "T", 2, 2, 'a', 0},
    };
    for (const FindCase &c : cases) {
        EXPECT_EQ(show(c.movement(at(1, c.from), c.count, c.ch)), show(c.expected))
            << c.count << c.name << static_cast<char>(c.ch) << " from column " << c.from;
    }
}

TEST_F(FindCharacter, SemicolonRepeatsAndCommaReversesWithoutChangingTheDirection) {
    // This has to come before the first find, which fills the lastfch_ variables that ; and , work
    // from.
    EXPECT_EQ(m__ch(at(1, 0), 0, ';'), 0);
    EXPECT_EQ(last_message(), "No previous f, F, t, or T command");
    EXPECT_EQ(m_fch(at(1, 0), 0, 'b'), at(1, 1));
    EXPECT_EQ(m__ch(at(1, 1), 0, ';'), at(1, 4));
    EXPECT_EQ(m__ch(at(1, 4), 0, ','), at(1, 1)) << ", searches backward after f";
    EXPECT_EQ(m__ch(at(1, 1), 0, ';'), at(1, 4)) << "and ; forward again";
    EXPECT_EQ(m__ch(at(1, 0), 2, ';'), at(1, 4)) << "with a count";
    // The , above ran m__Fch for one call and left the stored pair as f set it.
    EXPECT_EQ(lastfch_fn, m_fch);
    EXPECT_EQ(lastfch_rev, m__Fch);
    EXPECT_EQ(lastfch_char, 'b');

    // F replaces the stored pair, so from here ; goes left and , goes right.
    EXPECT_EQ(m__Fch(at(1, 8), 0, 'a'), at(1, 6));
    EXPECT_EQ(m__ch(at(1, 6), 0, ','), 0) << "after F , goes right: no a after column 6";
    EXPECT_EQ(m__ch(at(1, 2), 0, ','), at(1, 3));
    EXPECT_EQ(m__ch(at(1, 6), 0, ';'), at(1, 3));
    EXPECT_EQ(lastfch_fn, m__Fch);
}

// The repeat starts from the same column and finds the same b at 1, so it stops at 0 again instead
// of moving on to the b at 4.
TEST_F(FindCharacter, TNextToTheCharacterStaysAndSoDoesItsRepeat) {
    EXPECT_EQ(m_tch(at(1, 0), 0, 'b'), at(1, 0));
    EXPECT_EQ(m__ch(at(1, 0), 0, ';'), at(1, 0));
    EXPECT_EQ(m__Tch(at(1, 4), 0, 'a'), at(1, 4));
    EXPECT_EQ(m__ch(at(1, 4), 0, ','), at(1, 5)) << "t the other way, to before the a at 6";
    EXPECT_EQ(m__ch(at(1, 5), 0, ','), at(1, 5));
}

}  // namespace
}  // namespace quill
