#include "platform/utf8.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace quill {
namespace {

struct DecodeCase {
    std::string bytes;  // the text, the character under test first
    char32_t code;      // what utf8_decode gives
    int length;         // its bytes
};

TEST(Utf8, DecodesValidSequencesAndTakesEveryOtherByteAlone) {
    const DecodeCase cases[] = {
        {"a", 'a', 1},
        {"\xC3\xA9t\xC3\xA9", 0xE9, 2},
        {"\xE2\x86\x92", 0x2192, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xE6\x97\xA5", 0x65E5, 3},
        {"\xE9t\xE9", kUtf8InvalidByte | 0xE9, 1},         // Latin-1 byte
        {"\xA9", kUtf8InvalidByte | 0xA9, 1},              // stray continuation
        {"\xC0\xAF", kUtf8InvalidByte | 0xC0, 1},          // overlong "/"
        {"\xE0\x80\xAF", kUtf8InvalidByte | 0xE0, 1},      // overlong three bytes
        {"\xED\xA0\x80", kUtf8InvalidByte | 0xED, 1},      // surrogate
        {"\xF4\x90\x80\x80", kUtf8InvalidByte | 0xF4, 1},  // past U+10FFFF
        {"\xE2\x86", kUtf8InvalidByte | 0xE2, 1},          // cut by the end
        {"\xE2\x86x", kUtf8InvalidByte | 0xE2, 1},         // cut by an ASCII byte
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
    };
    for (const DecodeCase &c : cases) {
        const char *s = c.bytes.data();
        int length = 0;
        EXPECT_EQ(unsigned(utf8_decode(s, s + c.bytes.size(), &length)), unsigned(c.code))
            << c.bytes;
        EXPECT_EQ(length, c.length) << c.bytes;
        EXPECT_EQ(utf8_char_length(s, s + c.bytes.size()), c.length) << c.bytes;
    }
}

TEST(Utf8, EncodesWhatItDecodes) {
    for (char32_t code : {U'a', U'\u00e9', U'\u07ff', U'\u0800', U'\u2192', U'\uffff',
                          U'\U00010000', U'\U0001F600', U'\U0010FFFF'}) {
        char out[4];
        int length = utf8_encode(code, out);
        ASSERT_GT(length, 0);
        int decoded_length = 0;
        EXPECT_EQ(unsigned(utf8_decode(out, out + length, &decoded_length)), unsigned(code));
        EXPECT_EQ(decoded_length, length);
    }
    char out[4];
    EXPECT_EQ(utf8_encode(0xD800, out), 0);
    EXPECT_EQ(utf8_encode(0x110000, out), 0);
}

TEST(Utf8, AppendsTheEncodedBytesAndNothingForANonCharacter) {
    std::string text = "x";
    for (char32_t code : {U'a', U'\u00e9', U'\u2192', U'\U0001F600'}) {
        char out[4];
        int length = utf8_encode(code, out);
        std::string before = text;
        append_utf8(text, code);
        EXPECT_EQ(text, before + std::string(out, static_cast<std::size_t>(length)));
    }
    for (char32_t code :
         {char32_t{0xD800}, char32_t{0x110000}, char32_t{kUtf8InvalidByte | 0xE9}}) {
        std::string before = text;
        append_utf8(text, code);
        EXPECT_EQ(text, before) << unsigned(code);
    }
}

TEST(Utf8, LeadBytesAnnounceTheirSequence) {
    const struct {
        unsigned char lead;
        int length;  // what utf8_multibyte_length gives
    } cases[] = {
        {'a', 0},  {0x7F, 0}, {0x80, 0},  // ASCII and continuation bytes start none
        {0xBF, 0}, {0xC0, 0}, {0xC1, 0},  // C0 and C1 could only start overlong forms
        {0xC2, 2}, {0xDF, 2}, {0xE0, 3}, {0xEF, 3},
        {0xF0, 4}, {0xF4, 4}, {0xF5, 0}, {0xFF, 0},  // past U+10FFFF
    };
    for (const auto &c : cases) {
        EXPECT_EQ(utf8_multibyte_length(c.lead), c.length) << unsigned(c.lead);
    }
}

TEST(Utf8, FindsTheStartOfTheCharacterBeforeAPlace) {
    const struct {
        std::string text;
        int end;       // the place
        int expected;  // the start of the character that ends there
    } cases[] = {
        {"ab", 2, 1},
        {"a\xC3\xA9", 3, 1},
        {"\xE2\x86\x92", 3, 0},
        {"z\xF0\x9F\x98\x80", 5, 1},
        {"\xC3", 1, 0},                  // a lone lead at the start
        {"x\xA9", 2, 1},                 // a stray continuation byte is a byte of its own
        {"a\xE2\x86", 3, 2},             // a sequence cut short: its last byte alone
        {"\xE2\x86\x92", 2, 1},          // inside a character: the byte before the place
        {"\xA9\xA9\xA9\xA9\xA9", 5, 4},  // more continuation bytes than a character has
        {"a\xC3\xA9\xA9", 4, 3},         // one too many after a whole character
    };
    for (const auto &c : cases) {
        EXPECT_EQ(utf8_start_before(c.text.data(), c.end), c.expected) << c.text << " " << c.end;
    }
}

TEST(Utf8, ValidatesWholeTexts) {
    struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ascii text that is longer than eight bytes", true},
        {"caf\xC3\xA9 na\xC3\xAFve \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", true},
        {"caf\xE9", false},
        {"a long ascii run before a bad byte\xFF", false},
        {"\xEF\xBB\xBF"
         "bom",
         true},
        {"cut at the end \xE2\x86", false},
        {std::string(100, 'a') + "\xFF", false},  // past the blocks taken 64 at a time
        {"\xFF" + std::string(100, 'a'), false},
        {std::string(63, 'a') + "\xC3\xA9" + std::string(70, 'b'), true},  // é across a block
        {std::string(63, 'a') + "\xC3" + std::string(70, 'b'), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(utf8_valid(c.text.data(), c.text.size()), c.valid) << c.text;
    }
}

TEST(Utf8, CharacterProperties) {
    struct {
        char32_t code;
        int cells;
        bool joins;
        bool word;
        int word_class;
    } cases[] = {
        {'a', 1, false, true, 2},
        {'_', 1, false, true, 2},
        {'-', 1, false, false, 1},
        {' ', 1, false, false, 0},
        {0xE9, 1, false, true, 2},      // é
        {0x301, 0, true, true, 2},      // combining acute
        {0x200B, 0, true, false, 1},    // zero width space
        {0x65E5, 2, false, true, 3},    // 日
        {0x3042, 2, false, true, 4},    // あ
        {0xFF21, 2, false, true, 2},    // fullwidth A
        {0x1F600, 2, false, false, 1},  // emoji
        {0x2192, 1, false, false, 1},   // →
        {0x0663, 1, false, true, 2},    // Arabic-Indic digit three
        {0x3000, 2, false, false, 0},   // ideographic space
        {kUtf8InvalidByte | 0xE9, 4, false, false, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(char_cells(c.code), c.cells) << std::hex << unsigned(c.code);
        EXPECT_EQ(char_joins(c.code), c.joins) << std::hex << unsigned(c.code);
        EXPECT_EQ(char_is_word(c.code), c.word) << std::hex << unsigned(c.code);
        EXPECT_EQ(char_word_class(c.code), c.word_class) << std::hex << unsigned(c.code);
    }
}

TEST(Utf8, SimpleCaseMappingOfAnyScript) {
    struct {
        char32_t lower;
        char32_t upper;
    } pairs[] = {{'a', 'A'}, {0xE9, 0xC9}, {0x3B1, 0x391}, {0x436, 0x416}, {0xFF41, 0xFF21}};
    for (const auto &p : pairs) {
        EXPECT_EQ(unsigned(char_upper(p.lower)), unsigned(p.upper));
        EXPECT_EQ(unsigned(char_lower(p.upper)), unsigned(p.lower));
        EXPECT_TRUE(char_is_lower(p.lower));
        EXPECT_TRUE(char_is_upper(p.upper));
    }
    EXPECT_EQ(unsigned(char_upper(0xDF)), 0xDFu);  // ß has no one-character capital
    EXPECT_EQ(unsigned(char_upper(0x65E5)), 0x65E5u);
    EXPECT_EQ(unsigned(char_upper(kUtf8InvalidByte | 0xE9)), unsigned(kUtf8InvalidByte | 0xE9));
}

}  // namespace
}  // namespace quill
