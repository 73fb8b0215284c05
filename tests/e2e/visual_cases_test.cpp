// Runs every visual-mode case folder tests/e2e/visual/<case>/ on a pseudo-terminal: the built
// quill with a fixed screen size and TERM, the keys typed, its output rendered by the test
// terminal, and the screen and the files compared with what the case expects.
//
// A case folder holds:
//   keys      the keys typed; line breaks in the file are not typed. Special keys are written
//             <Esc> <CR> <NL> <Tab> <BS> <Del> <Space> <lt> (a "<"), <C-x> (a control key),
//             <Up> <Down> <Left> <Right> <Home> <End> <PageUp> <PageDown> <Insert> <Delete>;
//             <Pause> waits until the keys are read and the screen is still, <Pause 500>
//             waits 500 ms, and <Resize 30x100> gives the terminal 30 rows and 100 columns.
//   args      the command-line arguments, one per line (default: "file")
//   env       environment settings NAME=value, one per line (optional; TERM defaults to xterm)
//   size      "rows columns" of the terminal (default "24 80")
//   in/       files copied into the working folder first (optional)
//   out/      files the working folder must then hold, byte for byte (optional)
//   screen    the expected screen once the keys are typed: its rows with trailing blanks
//             removed; blank rows at the end may be left out (optional)
//   attrs     the expected attributes of those rows, one letter per cell (' ' normal,
//             'r' reverse, 'b' bold, 'u' underline, 'x' other), same trimming (optional)
//   cursor    the expected cursor position "row column", counted from 0 (optional)
//   status    the expected exit status (optional)
//   skip      a reason: the case is reported as skipped with it (for cases that wait for a
//             feature)
//   reference whether vim, given the same keys, leaves the same file (scripts/vim-reference),
//             or why the case differs from it on purpose (optional; not read by the runner)
// The cases compared with vim are rows of the tables compared/<subject>.cases instead, each
// the keys typed on a file and the file Quill then writes: a row is
//   <name> <text> "<keys>" "<file written>"
// where <text> is the file's text, quoted, or the name a line `text <name> "<text>"` gave it.
// Quoted texts are written as in C: \n, \t, \\, \" and \xHH. Lines indented under a row add
// to it: `env "NAME=value"` (a setting for its session), `differs "<reason>"` and `vim "<file>"`
// (why vim leaves another file, and that file; not read by the runner). An `env` line that
// stands alone gives the setting to every row after it. Lines starting with # are comments.
// When the keys do not end the session, it is ended with <Esc>, then :q!<CR> after the screen
// is taken. Every run also checks that no temp file is left behind.
// With QUILL_VISUAL_ACCEPT=1 in the environment, the screen, attrs and cursor files that a case
// has are rewritten with what the session showed (review them before committing).
#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/session.h"
#include "support/fixture.h"
#include "support/test_terminal.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;

fs::path visual_root() {
    return fs::path(__FILE__).parent_path() / "visual";
}

struct VisualCase {
    std::string name;
    fs::path folder;               // the case folder; empty for a row of a table
    std::string where;             // the folder, or the table and the line of the row
    std::string keys;              // a row: the keys typed
    std::string text;              // a row: the file's text before
    std::string expected;          // a row: the file written
    std::vector<std::string> env;  // a row: the settings of its session
    std::string error;             // a row that cannot be read: why
};

void PrintTo(const VisualCase &c, std::ostream *out) {
    *out << c.where;
}

// Whether the case folder has the file (a row of a table has none).
bool has(const VisualCase &c, const char *name) {
    return !c.folder.empty() && fs::exists(c.folder / name);
}

// One word of a table line: bare, or quoted with its escapes undone.
struct TableWord {
    std::string text;
    bool quoted = false;
};

// The quoted text at line[*at] (its opening quote); *at moves past the closing one.
bool quoted_word(const std::string &line, std::size_t *at, std::string *word) {
    for (std::size_t i = *at + 1; i < line.size(); i++) {
        if (line[i] == '"') {
            *at = i + 1;
            return true;
        }
        if (line[i] != '\\' || i + 1 >= line.size()) {
            *word += line[i];
            continue;
        }
        char c = line[++i];
        if (c == 'x' && i + 2 < line.size() &&
            std::isxdigit(static_cast<unsigned char>(line[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(line[i + 2]))) {
            *word += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            *word += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
    }
    return false;
}

// The words of a table line; false when a quoted text is not closed.
bool table_words(const std::string &line, std::vector<TableWord> *words) {
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == ' ' || line[i] == '\t') {
            i++;
            continue;
        }
        TableWord word;
        if (line[i] == '"') {
            word.quoted = true;
            if (!quoted_word(line, &i, &word.text)) {
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                word.text += line[i++];
            }
        }
        words->push_back(word);
    }
    return true;
}

// What a table line adds: a named text, a setting, a row, or a line indented under a row.
std::string read_table_line(const std::vector<TableWord> &words, bool indented,
                            std::map<std::string, std::string> &texts,
                            std::vector<std::string> &env, std::vector<VisualCase> &cases) {
    auto quoted = [&](std::size_t i) { return i < words.size() && words[i].quoted; };
    const std::string &first = words[0].text;
    if (indented) {
        bool known = first == "env" || first == "differs" || first == "vim";
        if (cases.empty() || !known || words.size() != 2 || !quoted(1)) {
            return "an indented line is env, differs or vim and one quoted text, under a row";
        }
        if (first == "env") {
            cases.back().env.push_back(words[1].text);
        }
        return "";
    }
    if (first == "env" && words.size() == 2 && quoted(1)) {
        env.push_back(words[1].text);
        return "";
    }
    if (first == "text" && words.size() == 3 && !quoted(1) && quoted(2)) {
        texts[words[1].text] = words[2].text;
        return "";
    }
    if (words.size() != 4 || words[0].quoted || !quoted(2) || !quoted(3)) {
        return "a row is a name, a text, \"keys\" and \"the file written\"";
    }
    auto text = texts.find(words[1].text);
    if (!words[1].quoted && text == texts.end()) {
        return "no text is named " + words[1].text;
    }
    VisualCase c;
    c.name = first;
    c.keys = words[2].text;
    c.text = words[1].quoted ? words[1].text : text->second;
    c.expected = words[3].text;
    c.env = env;
    cases.push_back(c);
    return "";
}

// The rows of a table; a line that cannot be read becomes a case that fails with the reason.
std::vector<VisualCase> table_cases(const fs::path &table) {
    std::vector<VisualCase> cases;
    std::map<std::string, std::string> texts;
    std::vector<std::string> env;
    std::ifstream in(table);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        number++;
        std::string where = table.filename().string() + ":" + std::to_string(number);
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        std::size_t before = cases.size();
        std::vector<TableWord> words;
        std::string error = table_words(line, &words)
                                ? read_table_line(words, start > 0, texts, env, cases)
                                : "a quoted text is not closed";
        if (!error.empty()) {
            VisualCase broken;
            broken.name = table.stem().string() + "_line_" + std::to_string(number);
            broken.error = error;
            cases.push_back(broken);
        }
        if (cases.size() > before) {
            cases.back().where = where;
        }
    }
    return cases;
}

std::vector<VisualCase> visual_cases() {
    std::vector<VisualCase> cases;
    for (const CaseFolder &folder : case_folders("visual", "keys")) {
        VisualCase c;
        c.name = folder.name;
        std::replace_if(
            c.name.begin(), c.name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
        c.folder = folder.folder;
        c.where = folder.folder;
        cases.push_back(c);
    }
    if (fs::exists(visual_root() / "compared")) {
        for (const fs::directory_entry &table :
             fs::directory_iterator(visual_root() / "compared")) {
            if (table.path().extension() == ".cases") {
                std::vector<VisualCase> rows = table_cases(table.path());
                cases.insert(cases.end(), rows.begin(), rows.end());
            }
        }
    }
    std::sort(cases.begin(), cases.end(),
              [](const VisualCase &a, const VisualCase &b) { return a.name < b.name; });
    return cases;
}

// One step of a key script: bytes to send, a pause, or a resize.
struct KeyStep {
    enum class Kind { keys, pause, settle, resize } kind = Kind::keys;
    std::string bytes;  // keys: sent together (a special key's whole sequence)
    int value = 0;      // pause: milliseconds; resize: rows
    int columns = 0;    // resize: columns
};

// The byte sequence of a named key as an xterm sends it in keypad mode, or "" when unknown.
std::string named_key(const std::string &name) {
    static const std::pair<const char *, const char *> keys[] = {
        {"Esc", "\033"},         {"CR", "\r"},          {"NL", "\n"},
        {"Tab", "\t"},           {"BS", "\b"},          {"Del", "\177"},
        {"Space", " "},          {"lt", "<"},           {"Up", "\033OA"},
        {"Down", "\033OB"},      {"Right", "\033OC"},   {"Left", "\033OD"},
        {"Home", "\033OH"},      {"End", "\033OF"},     {"PageUp", "\033[5~"},
        {"PageDown", "\033[6~"}, {"Insert", "\033[2~"}, {"Delete", "\033[3~"},
    };
    for (const auto &[key, bytes] : keys) {
        if (name == key) {
            return bytes;
        }
    }
    if (name.size() == 3 && name[0] == 'C' && name[1] == '-') {
        char c = name[2];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c >= '@' && c <= '_') {
            return std::string(1, static_cast<char>(c - '@'));
        }
        if (c == '?') {
            return "\177";
        }
    }
    return "";
}

// Parses a key script; a malformed step is reported in error.
std::vector<KeyStep> parse_keys(const std::string &script, std::string *error) {
    std::vector<KeyStep> steps;
    for (std::size_t i = 0; i < script.size(); i++) {
        char c = script[i];
        if (c == '\n') {
            continue;
        }
        std::size_t close = c == '<' ? script.find('>', i + 1) : std::string::npos;
        if (close == std::string::npos) {
            steps.push_back({KeyStep::Kind::keys, std::string(1, c)});
            continue;
        }
        std::string name = script.substr(i + 1, close - i - 1);
        i = close;
        KeyStep step;
        if (name == "Pause") {
            step.kind = KeyStep::Kind::settle;
        } else if (name.rfind("Pause ", 0) == 0) {
            step.kind = KeyStep::Kind::pause;
            step.value = std::atoi(name.c_str() + 6);
        } else if (name.rfind("Resize ", 0) == 0) {
            step.kind = KeyStep::Kind::resize;
            if (std::sscanf(name.c_str() + 7, "%dx%d", &step.value, &step.columns) != 2) {
                *error = "bad resize step <" + name + ">";
            }
        } else {
            step.bytes = named_key(name);
            if (step.bytes.empty()) {
                *error = "unknown key <" + name + ">";
            }
        }
        steps.push_back(step);
    }
    return steps;
}

// Text with its trailing blank lines removed.
std::string without_trailing_blank_lines(std::string text) {
    while (text.size() >= 2 && text.substr(text.size() - 2) == "\n\n") {
        text.pop_back();
    }
    if (text == "\n") {
        text.clear();
    }
    return text;
}

// Renders the session's output into the terminal as it arrives.
class Screen {
public:
    Screen(PtySession &session, int rows, int columns)
        : session_(session), terminal_(rows, columns) {}
    void catch_up() {
        const std::string &output = session_.output();
        terminal_.feed(output.substr(fed_));
        fed_ = output.size();
    }
    TestTerminal &terminal() { return terminal_; }

private:
    PtySession &session_;
    TestTerminal terminal_;
    std::size_t fed_ = 0;
};

// Rewrites the expected results a case has with what the terminal shows.
void accept_results(const fs::path &folder, const TestTerminal &terminal) {
    if (fs::exists(folder / "screen")) {
        write_file(folder / "screen", without_trailing_blank_lines(terminal.screen()));
    }
    if (fs::exists(folder / "attrs")) {
        write_file(folder / "attrs", without_trailing_blank_lines(terminal.attribute_screen()));
    }
    if (fs::exists(folder / "cursor")) {
        write_file(folder / "cursor", std::to_string(terminal.cursor_row()) + " " +
                                          std::to_string(terminal.cursor_column()) + "\n");
    }
}

constexpr int SETTLE_MS = 300;  // no output for this long: the screen is still
// How long a case's screen may take to become the expected one: the program runs under the
// sanitizers on a machine that may be loaded; only a wrong screen waits this long.
constexpr int SCREEN_SECONDS = 20;

class VisualCases : public ::testing::TestWithParam<VisualCase> {};

TEST_P(VisualCases, Run) {
    if (quill_binary().empty()) {
        GTEST_SKIP() << "QUILL_BINARY is not set: run the suite through ctest";
    }
    const VisualCase &c = GetParam();
    ASSERT_TRUE(c.error.empty()) << c.where << ": " << c.error;
    if (has(c, "skip")) {
        GTEST_SKIP() << c.folder.filename() << ": " << read_file(c.folder / "skip");
    }
    std::string error;
    std::vector<KeyStep> steps =
        parse_keys(c.folder.empty() ? c.keys : read_file(c.folder / "keys"), &error);
    ASSERT_TRUE(error.empty()) << c.where << ": " << error;

    int rows = 24, columns = 80;
    if (has(c, "size")) {
        std::istringstream size(read_file(c.folder / "size"));
        ASSERT_TRUE(size >> rows >> columns) << c.where << ": size holds \"rows columns\"";
    }
    std::vector<std::string> args = {"file"};
    if (has(c, "args")) {
        args = file_lines(c.folder / "args");
    }
    TempDir work;
    fs::create_directory(work.file("home"));
    fs::create_directory(work.file("tmp"));
    if (has(c, "in")) {
        fs::copy(c.folder / "in", work.path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    if (c.folder.empty()) {
        write_file(work.file("file"), c.text);
    }
    PtySession session;
    std::vector<std::string> env = c.folder.empty() ? c.env : file_lines(c.folder / "env");
    ASSERT_TRUE(session.start(work.path(), args, env, rows, columns)) << "no pseudo-terminal here";
    Screen screen(session, rows, columns);
    // Keys typed before the terminal is in raw mode would be echoed: the first output comes
    // once it is.
    ASSERT_TRUE(session.wait_for_output()) << c.where << ": the program wrote nothing";
    ASSERT_TRUE(session.wait_quiet(SETTLE_MS)) << c.where << ": the screen never settled";
    for (const KeyStep &step : steps) {
        switch (step.kind) {
        case KeyStep::Kind::keys:
            session.send(step.bytes);
            break;
        case KeyStep::Kind::settle:
            session.wait_quiet(SETTLE_MS);
            break;
        case KeyStep::Kind::pause:
            std::this_thread::sleep_for(std::chrono::milliseconds(step.value));
            break;
        case KeyStep::Kind::resize:
            session.wait_quiet(SETTLE_MS);
            screen.catch_up();
            screen.terminal().resize(step.value, step.columns);
            session.resize(step.value, step.columns);
            break;
        }
    }
    ASSERT_TRUE(session.wait_quiet(SETTLE_MS)) << c.where << ": the screen never settled";
    screen.catch_up();
    TestTerminal &terminal = screen.terminal();
    const char *accept = std::getenv("QUILL_VISUAL_ACCEPT");
    if (accept != nullptr && *accept == '1' && !c.folder.empty()) {
        accept_results(c.folder, terminal);
    } else {
        // A program held up by a loaded machine may still draw after a pause: the screen gets
        // its time to become the expected one before it is compared.
        auto shown = [&] {
            std::ostringstream where;
            where << terminal.cursor_row() << " " << terminal.cursor_column() << "\n";
            return (!has(c, "screen") ||
                    without_trailing_blank_lines(read_file(c.folder / "screen")) ==
                        without_trailing_blank_lines(terminal.screen())) &&
                   (!has(c, "attrs") ||
                    without_trailing_blank_lines(read_file(c.folder / "attrs")) ==
                        without_trailing_blank_lines(terminal.attribute_screen())) &&
                   (!has(c, "cursor") || read_file(c.folder / "cursor") == where.str());
        };
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(SCREEN_SECONDS);
        while (!shown() && session.running() && std::chrono::steady_clock::now() < until) {
            session.wait_quiet(SETTLE_MS);
            screen.catch_up();
        }
    }
    if (has(c, "screen")) {
        std::string diff = line_diff(without_trailing_blank_lines(read_file(c.folder / "screen")),
                                     without_trailing_blank_lines(terminal.screen()));
        EXPECT_TRUE(diff.empty()) << c.where << ": the screen differs:\n" << diff;
    }
    if (has(c, "attrs")) {
        std::string diff = line_diff(without_trailing_blank_lines(read_file(c.folder / "attrs")),
                                     without_trailing_blank_lines(terminal.attribute_screen()));
        EXPECT_TRUE(diff.empty()) << c.where << ": the attributes differ:\n"
                                  << diff << "on the screen\n"
                                  << terminal.screen();
    }
    if (has(c, "cursor")) {
        std::ostringstream where;
        where << terminal.cursor_row() << " " << terminal.cursor_column() << "\n";
        EXPECT_EQ(read_file(c.folder / "cursor"), where.str())
            << c.where << ": the cursor is elsewhere on the screen\n"
            << terminal.screen();
    }
    // Escape may beep, which drops keys typed ahead: the command follows once the Escape is
    // read and the key reader's wait for the rest of a key sequence has run out, again if the
    // machine was too busy for that.
    int status = -1;
    for (int attempt = 0; attempt < 3 && session.running(); attempt++) {
        session.send("\033");
        session.wait_quiet(SETTLE_MS);
        std::this_thread::sleep_for(std::chrono::milliseconds(400 + 400 * attempt));
        session.wait_quiet(SETTLE_MS);
        session.send(":q!\r");
        status = session.wait_exit(SESSION_SECONDS / 3);
    }
    if (session.running()) {
        session.signal(SIGKILL);
    } else {
        status = session.wait_exit();
    }
    ASSERT_NE(status, -1) << c.where << ": the session did not end\n" << terminal.screen();
    if (has(c, "status")) {
        EXPECT_EQ(std::to_string(status) + "\n", read_file(c.folder / "status")) << "exit status";
    }
    if (c.folder.empty()) {
        fs::path actual = fs::path(work.path()) / "file";
        ASSERT_TRUE(fs::exists(actual)) << c.where << ": file was not written";
        std::string diff = line_diff(c.expected, read_file(actual));
        EXPECT_TRUE(diff.empty()) << c.where << ": file differs:\n" << diff;
    }
    if (has(c, "out")) {
        for (const fs::directory_entry &expected :
             fs::recursive_directory_iterator(c.folder / "out")) {
            if (!expected.is_regular_file()) {
                continue;
            }
            fs::path relative = fs::relative(expected.path(), c.folder / "out");
            fs::path actual = fs::path(work.path()) / relative;
            ASSERT_TRUE(fs::exists(actual)) << c.where << ": " << relative << " was not written";
            std::string diff = line_diff(read_file(expected.path()), read_file(actual));
            EXPECT_TRUE(diff.empty()) << c.where << ": file " << relative << " differs:\n" << diff;
        }
    }
    EXPECT_TRUE(fs::is_empty(work.file("tmp"))) << c.where << ": a temp file was left behind";
}

INSTANTIATE_TEST_SUITE_P(Visual, VisualCases, ::testing::ValuesIn(visual_cases()),
                         [](const ::testing::TestParamInfo<VisualCase> &info) {
                             return info.param.name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(VisualCases);

}  // namespace
}  // namespace quill::test
