// Every operator with every kind of movement, typed in visual mode on a pseudo-terminal: each
// variant applies the operator once (plain, with a count on the movement, with a count on the
// operator), writes the result, undoes it with u and writes again. The expected texts are
// derived from the range each variant covers, given by hand below.
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/session.h"
#include "support/fixture.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;

// Line 1 "alpha beta.gamma delta"   a0 b6 .10 g11 d17 (length 22)
// Line 2 "  (one [two] three) four" (2 o3 [7 t8 ]11 t13 )18 f20 (length 24)
// Line 3 "  five six"               f2 s7 (length 10)
// Line 4 ""
// Line 5 "seven eight.  Nine ten."  s0 e6 .11 N14 t19 .22 (length 23)
// Line 6 ""
// Line 7 "  eleven"                 e2 (length 8)
const char TEXT[] = "alpha beta.gamma delta\n"
                    "  (one [two] three) four\n"
                    "  five six\n"
                    "\n"
                    "seven eight.  Nine ten.\n"
                    "\n"
                    "  eleven\n";

// A stretch of the text from line l1, column c1 up to line l2, column c2 (exclusive).
struct Span {
    int l1, c1, l2, c2;
};

struct Variant {
    const char *setup;            // keys that place the cursor (and set marks or the last search)
    const char *count;            // typed before the operator
    const char *motion;           // the movement with its count; "@" repeats the operator key (dd)
    Span covered;                 // what d, y and c act on
    int first_line, last_line;    // the lines the line operators < > ! act on
    Span changed = {0, 0, 0, 0};  // what c acts on when it differs (cw stops at the word)
    bool fails = false;           // the movement fails: the operator is dropped and nothing changes
};

struct MovementClass {
    const char *name;
    std::vector<Variant> variants;
};

const std::vector<MovementClass> &movement_classes() {
    static const std::vector<MovementClass> classes = {
        {"character",
         {
             {"1G7|", "", "l", {1, 6, 1, 7}, 1, 1},
             {"2G6|", "", "2h", {2, 3, 2, 5}, 2, 2},
             {"1G7|", "3", "<Space>", {1, 6, 1, 9}, 1, 1},
             {"3G5|", "", "$", {3, 4, 3, 10}, 3, 3},
             {"1G1|", "", "h", {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0}, true},
         }},
        {"word",
         {
             {"1G1|", "", "w", {1, 0, 1, 6}, 1, 1, {1, 0, 1, 5}},
             {"1G7|", "", "2w", {1, 6, 1, 11}, 1, 1},
             {"1G12|", "2", "w", {1, 11, 1, 22}, 1, 1},
             {"3G8|", "", "b", {3, 2, 3, 7}, 3, 3},
             {"5G1|", "", "3e", {5, 0, 5, 12}, 5, 5},
             {"2G4|", "", "W", {2, 3, 2, 7}, 2, 2, {2, 3, 2, 6}},
             {"5G15|", "2", "B", {5, 0, 5, 14}, 5, 5},
         }},
        {"line",
         {
             {"2G4|", "", "j", {2, 0, 4, 0}, 2, 3},
             {"6G", "", "3k", {3, 0, 7, 0}, 3, 6},
             {"2G", "2", "@", {2, 0, 4, 0}, 2, 3},
             {"5G", "", "G", {5, 0, 8, 0}, 5, 7},
             {"3G", "", "2+", {3, 0, 6, 0}, 3, 5},
             {"7G", "", "j", {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0}, true},
         }},
        {"search",
         {
             {"1G1|", "", "/gam<CR>", {1, 0, 1, 11}, 1, 1},
             {"5G1|", "", "?fi<CR>", {3, 2, 5, 0}, 3, 5},
             {"1G1|/a<CR>1G1|", "", "2n", {1, 0, 1, 9}, 1, 1},
             {"1G1|/a<CR>1G1|", "2", "n", {1, 0, 1, 9}, 1, 1},
             {"2G4|", "", "/six/0<CR>", {2, 0, 4, 0}, 2, 3},
         }},
        {"mark",
         {
             {"3G8|ma1G7|", "", "`a", {1, 6, 3, 7}, 1, 3},
             {"3G8|ma5G3|", "", "'a", {3, 0, 6, 0}, 3, 5},
             {"3G8|ma1G", "2", "'a", {1, 0, 4, 0}, 1, 3},
         }},
        {"find",
         {
             {"1G1|", "", "fa", {1, 0, 1, 5}, 1, 1},
             {"1G1|", "", "2ta", {1, 0, 1, 9}, 1, 1},
             {"1G22|", "", "2Fe", {1, 7, 1, 22}, 1, 1},
             {"1G22|", "", "Tb", {1, 7, 1, 22}, 1, 1},
             {"1G1|fe1G1|", "", "2;", {1, 0, 1, 19}, 1, 1},
             {"1G1|fa1G22|", "2", ",", {1, 12, 1, 22}, 1, 1},
             {"1G1|", "", "6fa", {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0}, true},
         }},
        {"paragraph",
         {
             {"1G7|", "", "}", {1, 6, 4, 0}, 1, 4},
             {"7G", "", "{", {6, 0, 7, 2}, 6, 7},
             {"1G", "", "2}", {1, 0, 6, 0}, 1, 6},
             {"1G", "2", "}", {1, 0, 6, 0}, 1, 6},
             {"5G5|", "", "{", {4, 0, 5, 4}, 4, 5},
             {"5G1|", "", ")", {5, 0, 5, 14}, 5, 5},
         }},
        {"match",
         {
             {"2G1|", "", "%", {2, 0, 2, 19}, 2, 2},
             {"2G9|", "", "%", {2, 7, 2, 9}, 2, 2},
             {"2G20|", "", "%", {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0}, true},
         }},
    };
    return classes;
}

// The text as lines, each without its newline.
std::vector<std::string> split(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

std::string join(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines) {
        text += line + "\n";
    }
    return text;
}

// The offset in TEXT of a line and column; line count + 1 is the end of the text.
std::size_t offset(int line, int column) {
    std::vector<std::string> lines = split(TEXT);
    std::size_t at = 0;
    for (int i = 1; i < line; i++) {
        at += lines[i - 1].size() + 1;
    }
    return at + column;
}

bool whole_lines(const Span &s) {
    return s.c1 == 0 && s.c2 == 0 && s.l1 < s.l2;
}

constexpr char TYPED[] = "X";  // what the change operator types

std::string expected_text(char op, const Variant &v) {
    std::string text = TEXT;
    if (v.fails) {
        return text;
    }
    const Span &span = op == 'c' && v.changed.l1 != 0 ? v.changed : v.covered;
    std::size_t from = offset(span.l1, span.c1);
    std::size_t to = offset(span.l2, span.c2);
    switch (op) {
    case 'd':
        return text.erase(from, to - from);
    case 'c':
        if (whole_lines(span)) {
            to--;  // the last newline stays
        }
        return text.substr(0, from).append(TYPED).append(text, to, std::string::npos);
    case 'y':
        return text.substr(from, to - from) + text;  // pasted before line 1 for the check
    default:
        break;
    }
    std::vector<std::string> lines = split(text);
    for (int l = v.first_line; l <= v.last_line; l++) {
        std::string &line = lines[l - 1];
        if (op == '>' && !line.empty()) {
            line.insert(0, "  ");
        } else if (op == '<') {
            line.erase(0, std::min(line.find_first_not_of(' '), std::size_t{2}));
        } else if (op == '!') {
            for (char &c : line) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
        }
    }
    return join(lines);
}

// The keys of one variant with the operator op; <CR> <Esc> <Space> are spelled out.
std::string command_keys(char op, const Variant &v) {
    std::string motion = v.motion;
    if (motion == "@") {
        motion = std::string(1, op);
    }
    std::string keys = v.setup;
    keys += op == 'y' ? "\"a" : "";
    keys += v.count + std::string(1, op) + motion;
    if (!v.fails) {
        if (op == 'c') {
            keys += std::string(TYPED) + "<Esc>";
        } else if (op == 'y') {
            keys += "1G0\"aP";
        } else if (op == '!') {
            keys += "tr a-z A-Z<CR>";
        }
    }
    return keys;
}

std::string typed(std::string keys) {
    keys = replace_all(keys, "<CR>", "\r");
    keys = replace_all(keys, "<Esc>", "\033");
    return replace_all(keys, "<Space>", " ");
}

struct GridCase {
    char op;
    const MovementClass *movement;
};

void PrintTo(const GridCase &c, std::ostream *out) {
    *out << c.op << " with " << c.movement->name;
}

std::vector<GridCase> grid() {
    std::vector<GridCase> cases;
    for (char op : std::string("dcy<>!")) {
        for (const MovementClass &m : movement_classes()) {
            cases.push_back({op, &m});
        }
    }
    return cases;
}

constexpr int SETTLE_MS = 150;

class OperatorGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(OperatorGrid, EachVariantChangesItsRangeAndUndoRestoresTheText) {
    if (quill_binary().empty()) {
        GTEST_SKIP() << "QUILL_BINARY is not set: run the suite through ctest";
    }
    const GridCase &c = GetParam();
    TempDir work;
    fs::create_directory(work.file("home"));
    fs::create_directory(work.file("tmp"));
    write_file(work.file("file"), TEXT);
    PtySession session;
    ASSERT_TRUE(session.start(work.path(), {"file"}, {"EXINIT=set shiftwidth=2 noautotab"}))
        << "no pseudo-terminal here";
    ASSERT_TRUE(session.wait_quiet(SETTLE_MS));
    const std::vector<Variant> &variants = c.movement->variants;
    // Each step goes alone, and each write is awaited: a beep drops the keys typed ahead.
    auto write = [&session](const std::string &name) {
        session.send(typed(":w! " + name + "<CR>"));
        return session.wait_for("Wrote \"" + name + "\"");
    };
    for (std::size_t i = 0; i < variants.size(); i++) {
        std::string n = std::to_string(i);
        session.send(typed(command_keys(c.op, variants[i])));
        session.wait_quiet(SETTLE_MS);
        ASSERT_TRUE(write("after" + n)) << command_keys(c.op, variants[i]);
        if (!variants[i].fails) {
            session.send("u");
            session.wait_quiet(SETTLE_MS);
        }
        ASSERT_TRUE(write("undone" + n)) << command_keys(c.op, variants[i]) << " then u";
        session.send(typed(":e! file<CR>"));
        session.wait_quiet(SETTLE_MS);
    }
    session.send(":q!\r");
    ASSERT_NE(session.wait_exit(), -1) << "the session did not end";
    for (std::size_t i = 0; i < variants.size(); i++) {
        std::string n = std::to_string(i);
        std::string keys = command_keys(c.op, variants[i]);
        ASSERT_TRUE(fs::exists(work.file(std::string("after").append(n))))
            << keys << ": nothing written";
        EXPECT_EQ(line_diff(expected_text(c.op, variants[i]),
                            read_file(work.file(std::string("after").append(n)))),
                  "")
            << "keys " << keys;
        EXPECT_EQ(line_diff(TEXT, read_file(work.file("undone" + n))), "")
            << "keys " << keys << " then u";
    }
    EXPECT_TRUE(fs::is_empty(work.file("tmp"))) << "a temp file was left behind";
}

std::string grid_name(const ::testing::TestParamInfo<GridCase> &info) {
    static const char *const names[] = {"delete",     "change",      "yank",
                                        "shift_left", "shift_right", "filter"};
    std::size_t op = std::string("dcy<>!").find(info.param.op);
    return std::string(names[op]) + "_" + info.param.movement->name;
}

INSTANTIATE_TEST_SUITE_P(Visual, OperatorGrid, ::testing::ValuesIn(grid()), grid_name);

}  // namespace
}  // namespace quill::test
