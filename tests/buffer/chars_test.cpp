/*
 * Checks that walking forward, walking backward and snapping agree on where a cursor may stop in a
 * line, and that characters convert to and from bytes by the current text_encoding. stops_of
 * collects the forward walk, and the UTF-8 cases compare it and the other two directions with one
 * handwritten list of stops. The fixture resets the editor around each test, and the tests rely on
 * cp1252 being in force until they set Utf8 themselves.
 */
#include "buffer/chars.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fixture.h"

namespace quill {
namespace {

// Every cursor stop of line, walking forward.
std::vector<int> stops_of(const std::string &line) {
    std::vector<int> stops;
    // The walk ends only if char_next moves ahead from each stop, even on a broken sequence.
    for (int idx = 0; idx < static_cast<int>(line.size()); idx = char_next(line.c_str(), idx)) {
        stops.push_back(idx);
    }
    return stops;
}

class CharsTest : public ::testing::Test {
protected:
    void SetUp() override { test::reset_editor(); }
    void TearDown() override { test::reset_editor(); }
};

TEST_F(CharsTest, Utf8StopsSkipWholeCharactersAndJoiningMarks) {
    text_encoding = TextEncoding::Utf8;
    struct {
        std::string line;
        std::vector<int> stops;
    } cases[] = {
        {"abc", {0, 1, 2}},
        {"caf\xC3\xA9!", {0, 1, 2, 3, 5}},
        {"e\xCC\x81x", {0, 3}},  // e + combining acute is one stop
        {"\xCC\x81"
         "a",
         {0, 2}},                              // a mark at the start has a stop
        {"\xE6\x97\xA5\xE6\x9C\xAC", {0, 3}},  // 日本
        {"\xF0\x9F\x98\x80z", {0, 4}},         // emoji
        {"a\xE9\xA9"
         "b",
         {0, 1, 2, 3}},                                    // invalid bytes one by one
        {"\xE2\x86", {0, 1}},                              // a cut sequence
        {"x\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", {0, 1, 5}},  // emoji + skin tone modifier (own stop)
    };
    for (const auto &c : cases) {
        std::vector<int> forward = stops_of(c.line);
        EXPECT_EQ(forward, c.stops) << c.line;
        std::vector<int> backward;
        // The end of the line is the starting point, not a stop. For "caf\xC3\xA9!" idx goes from
        // 6 to 5, 3, 2, 1 and 0, and inserting at the front puts the stops back in rising order.
        for (int idx = static_cast<int>(c.line.size()); idx > 0;) {
            idx = char_prev(c.line.c_str(), idx);
            backward.insert(backward.begin(), idx);
        }
        EXPECT_EQ(backward, c.stops) << c.line;
        // The expected result is the last stop not behind i: in "e\xCC\x81x" offsets 1 and 2 snap
        // to 0, while 3 stays 3.
        for (int stop = 0, i = 0; i < static_cast<int>(c.line.size()); ++i) {
            for (int s : c.stops) {
                if (s <= i) {
                    stop = s;
                }
            }
            EXPECT_EQ(char_snap(c.line.c_str(), i), stop) << c.line << " at " << i;
        }
    }
}

TEST_F(CharsTest, Cp1252TextHasAStopAtEveryByte) {
    // The two bytes that make one stop in UTF-8 are two separate characters here.
    std::string line = "caf\xC3\xA9";
    EXPECT_EQ(stops_of(line), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(char_prev(line.c_str(), 5), 4);
    EXPECT_EQ(unsigned(text_char(line.c_str(), 4, nullptr)), unsigned(0xA9u));
    EXPECT_EQ(unsigned(text_char("\x80", 0, nullptr)), unsigned(0x20ACu));  // the euro sign
    // cp1252 assigns no character to 0x81, so the byte comes back marked with kUtf8InvalidByte.
    EXPECT_EQ(unsigned(text_char("\x81", 0, nullptr)), unsigned(kUtf8InvalidByte | 0x81));
}

TEST_F(CharsTest, StoringACharacterFollowsTheTextsEncoding) {
    char out[4];
    EXPECT_EQ(text_store(0xE9, out), 1);
    EXPECT_EQ(out[0], '\xE9');
    EXPECT_EQ(text_store(0x20AC, out), 1);
    EXPECT_EQ(out[0], '\x80');
    // The result is the number of bytes stored; 0 means the encoding cannot hold the character.
    EXPECT_EQ(text_store(0x2192, out), 0);  // → has no cp1252 byte
    text_encoding = TextEncoding::Utf8;
    EXPECT_EQ(text_store(0x2192, out), 3);
    EXPECT_EQ(std::string(out, 3), "\xE2\x86\x92");
    // A marked byte goes back as the single raw byte even in UTF-8, so invalid input can be stored
    // again unchanged.
    EXPECT_EQ(text_store(kUtf8InvalidByte | 0xE9, out), 1);
    EXPECT_EQ(out[0], '\xE9');
}

}  // namespace
}  // namespace quill
