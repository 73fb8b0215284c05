#include "ex/bprint.h"

#include <string>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/tmp.h"
#include "support/fixture.h"

namespace quill {
namespace {

// Records what the formatter hands over: characters as they are, strings in braces, a newline
// as "\n" and a tab operation as "<T>".
class RecordingPrint : public BPRINT {
public:
    void print_char(char c) override { out += c; }
    void print_string(const char *text) override { out += std::string("{") + text + "}"; }
    void print_newline() override { out += '\n'; }
    void print_tab() override { out += "<T>"; }
    using BPRINT::print_line;

    std::string out;
};

struct LineCase {
    const char *text;
    int list;
    int number;
    int expand_tabs;
    int tabstop;
    int nowrap;
    int width;
    const char *expected;
};

std::ostream &operator<<(std::ostream &out, const LineCase &c) {
    return out << '"' << c.text << "\" list " << c.list << " number " << c.number << " expand "
               << c.expand_tabs << " tabstop " << c.tabstop << " nowrap " << c.nowrap << " width "
               << c.width;
}

constexpr LineCase line_cases[] = {
    {"abc", 0, 0, 0, 8, 0, 80, "abc\n"},
    // Tabs: expanded to the next stop (at least one blank) in list mode or when asked, else ^I.
    {"abc\td", 0, 0, 1, 8, 0, 80, "abc     d\n"},
    {"\t\tx", 0, 0, 1, 8, 0, 80, "                x\n"},
    {"abcdefg\tx", 0, 0, 1, 8, 0, 80, "abcdefg x\n"},
    {"a\tb", 0, 0, 1, 3, 0, 80, "a  b\n"},
    {"a\tb", 1, 0, 0, 8, 0, 80, "a       b$\n"},
    {"a\tb", 0, 0, 0, 8, 0, 80, "a^Ib\n"},
    {"a\tb", 0, 0, 1, 0, 0, 80, "a       b\n"},  // a tab stop of 0 counts as 8
    // Control characters and DEL as caret pairs, in any mode.
    {"\x01z\x1f\x7f", 0, 0, 0, 8, 0, 80, "^Az^_^?\n"},
    {"\x1b", 1, 0, 0, 8, 0, 80, "^[$\n"},
    // Bytes above 127: escaped in list mode only.
    {"caf\xe9", 1, 0, 0, 8, 0, 80, "caf{\\351}$\n"},
    {"\x80\xff", 1, 0, 0, 8, 0, 80, "{\\200}{\\377}$\n"},
    {"caf\xe9", 0, 0, 0, 8, 0, 80, "caf\xe9\n"},
    {"", 1, 0, 0, 8, 0, 80, "$\n"},
    // Numbers take eight columns, which tabs and wrapping count.
    {"abc", 0, 1, 0, 8, 0, 80, "{     7  }abc\n"},
    {"", 1, 1, 0, 8, 0, 80, "{     7  }$\n"},
    {"x\ty", 0, 1, 1, 8, 0, 80, "{     7  }x       y\n"},
    {"abcdef", 0, 1, 0, 8, 0, 10, "{     7  }ab\ncdef\n"},
    // Wrapping at the width; what goes past it carries into the next output line.
    {"abcdefghijkl", 0, 0, 0, 8, 0, 5, "abcde\nfghij\nkl\n"},
    {"abcde", 0, 0, 0, 8, 0, 5, "abcde\n\n"},
    {"abcd\x01xy", 0, 0, 0, 8, 0, 5, "abcd^A\nxy\n"},
    {"abc\xe9xy", 1, 0, 0, 8, 0, 5, "abc{\\351}\nxy$\n"},
    {"abc\tx", 0, 0, 1, 4, 0, 4, "abc \nx\n"},
    {"abc\txyzw", 0, 0, 1, 8, 0, 6, "abc     \nxyzw\n\n"},
    // The no-wrap flag leaves long lines whole.
    {"abcdefghijkl", 0, 0, 0, 8, 1, 5, "abcdefghijkl\n"},
    {"abcdef", 1, 1, 0, 8, 1, 4, "{     7  }abcdef$\n"},
};

TEST(BprintLine, FormatsEachByteAsDocumented) {
    for (const LineCase &c : line_cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        RecordingPrint print;
        print.list = c.list;
        print.number = c.number;
        print.expand_tabs = c.expand_tabs;
        print.width = c.width;
        print.print_line(7, c.text, c.tabstop, c.nowrap);
        EXPECT_EQ(print.out, c.expected);
    }
}

TEST(BprintLine, ALongLineWrapsIntoFullOutputLines) {
    RecordingPrint print;
    print.width = 80;
    std::string text(200, 'x');
    print.print_line(1, text.c_str(), 8, 0);
    EXPECT_EQ(print.out, std::string(80, 'x') + "\n" + std::string(80, 'x') + "\n" +
                             std::string(40, 'x') + "\n");
}

TEST(BprintLine, NumbersKeepTheirWidthUntilTheyOutgrowIt) {
    RecordingPrint print;
    print.number = 1;
    print.width = 80;
    print.print_line(999999, "a", 8, 0);
    print.print_line(1234567, "b", 8, 0);
    EXPECT_EQ(print.out, "{999999  }a\n{1234567  }b\n");
}

// In UTF-8 text lines wrap at cells: a wide character takes two and goes whole to the next line
// when it would cross the width, a combining mark takes none and stays with its character.
TEST(BprintLine, Utf8LinesWrapAtCellsAndNeverSplitACharacter) {
    struct Case {
        const char *text;
        int list;
        int width;
        const char *expected;
    };
    const Case cases[] = {
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9xy", 0, 5,
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\nxy\n"},
        {"abcd\xE6\x97\xA5x", 0, 5, "abcd\n\xE6\x97\xA5x\n"},  // 日 does not fit in the last cell
        {"abc\xE6\x97\xA5x", 0, 5, "abc\xE6\x97\xA5\nx\n"},    // it fits exactly
        {"abcde\xCC\x81xy", 0, 5, "abcde\xCC\x81\nxy\n"},      // the accent stays on e
        {"abcd\xE9xy", 1, 5, "abcd\n{<e9>}x\ny$\n"},           // an invalid byte is one character
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 0, 4, "\xE6\x97\xA5\xE6\x9C\xAC\n\xE8\xAA\x9E\n"},
        {"ab\xE6\x97\xA5", 0, 1, "a\nb\n\xE6\x97\xA5\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        text_encoding = TextEncoding::Utf8;
        RecordingPrint print;
        print.list = c.list;
        print.width = c.width;
        print.print_line(1, c.text, 8, 0);
        EXPECT_EQ(print.out, c.expected);
    }
    text_encoding = TextEncoding::Cp1252;
}

class BprintFile : public test::EditorTest {
protected:
    void load(const std::string &bytes) {
        std::string path = dir.file("text");
        test::write_file(path, bytes);
        tmpstart(path.c_str());
    }
};

TEST_F(BprintFile, FormatsTheAddressedLinesOfTheText) {
    load("first\n\tsecond\nthird \xe9\n\n");
    ASSERT_EQ(nlines, 4);
    RecordingPrint print;
    print.print_file(2, 4, 1, 1, 8, 0, 80);
    EXPECT_EQ(print.out, "{     2  }        second$\n{     3  }third {\\351}$\n{     4  }$\n");
    EXPECT_EQ(print.list, 1);
    EXPECT_EQ(print.number, 1);
    EXPECT_EQ(print.width, 80);

    print.out.clear();
    print.print_file(1, 3, 0, 0, 4, 1, 5);
    EXPECT_EQ(print.out, "first\n^Isecond\nthird \xe9\n");
    print.out.clear();
    print.print_file(3, 2, 0, 0, 8, 0, 80);
    EXPECT_EQ(print.out, "");
}

TEST_F(BprintFile, TheLongestLineIsPrintedWhole) {
    std::string longest(2046, 'y');
    longest[0] = 'a';
    longest[2045] = 'z';
    load("before\n" + longest + "\nafter\n");
    ASSERT_EQ(nlines, 3);
    RecordingPrint print;
    print.print_file(1, 3, 0, 0, 8, 0, 100);
    std::string expected = "before\n";
    for (size_t at = 0; at < longest.size(); at += 100) {
        expected += longest.substr(at, 100) + "\n";
    }
    expected += "after\n";
    EXPECT_EQ(print.out, expected);
}

}  // namespace
}  // namespace quill
