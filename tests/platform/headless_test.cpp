/*
 * Follows the scripted desktop from its script text to its dumps. The parser turns text into a
 * starting size and a list of steps, which the first tests flatten into short strings so that
 * whole scripts compare in one line. The later tests draw on a desktop or hand it such a script,
 * then compare the dump text or the state it leaves. Steps are used up in order as the program
 * asks for events, so when a test polls, waits or reads the size matters as much as what the
 * script says.
 */
#include "platform/headless.h"

#include <fstream>
#include <string>
#include <vector>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/gdi.h"
#include "platform/wsys_support.h"
#include "support/fixture.h"

namespace quill {
namespace {

// One event in a short readable form, for comparing parsed scripts.
std::string describe(const BackendEvent &e) {
    // Prefixes go on in the fixed order C-, S-, A-, whatever order the script used, and only
    // characters and keys show them.
    std::string mods;
    if (e.modifiers & MOD_CTRL)
        mods += "C-";
    if (e.modifiers & MOD_SHIFT)
        mods += "S-";
    if (e.modifiers & MOD_ALT)
        mods += "A-";
    // Starts with a blank, so that callers can append it straight after a button or wheel count.
    auto at = [&e] { return std::string(" ") + std::to_string(e.x) + "," + std::to_string(e.y); };
    switch (e.kind) {
    case BackendEvent::Kind::Char:
        // The code is printed as a number, which keeps characters beyond ASCII readable in a
        // failure: the euro sign is 8364.
        return mods + "char " + std::to_string(e.character);
    case BackendEvent::Kind::Key:
        if (e.key == BackendKey::Character)
            return mods + "key '" + std::string(1, static_cast<char>(e.character)) + "'";
        // Keys without a character print their enum value, so the expected strings are built from
        // BackendKey and not from literal numbers.
        return mods + "key " + std::to_string(static_cast<int>(e.key));
    case BackendEvent::Kind::MouseDown:
        return "down " + std::to_string(e.button) + at();
    case BackendEvent::Kind::MouseUp:
        return "up " + std::to_string(e.button) + at();
    case BackendEvent::Kind::MouseMove:
        return "move" + at();
    case BackendEvent::Kind::Wheel:
        return "wheel " + std::to_string(e.wheel_steps) + at();
    case BackendEvent::Kind::Resize:
        return "resize " + std::to_string(e.width) + "x" + std::to_string(e.height);
    case BackendEvent::Kind::Close:
        return "close";
    case BackendEvent::Kind::DropFiles: {
        std::string names = "drop";
        for (const std::string &f : e.files)
            names += " [" + f + "]";
        return names;
    }
    case BackendEvent::Kind::Paste:
        return "paste [" + e.text + "]";
    }
    return "?";
}

// A dump step shows only whether it has colours. An image file name is not part of the string, so
// the test for images looks at the step's own field.
std::vector<std::string> steps_of(const HeadlessScript &script) {
    std::vector<std::string> out;
    for (const HeadlessStep &s : script.steps)
        out.push_back(s.kind == HeadlessStep::Kind::Dump ? (s.colours ? "dump colours" : "dump")
                                                         : describe(s.event));
    return out;
}

// A script and its steps as steps_of prints them; one line of script may give several steps or
// none.
struct ScriptCase {
    const char *text;
    std::vector<std::string> steps;
};

TEST(HeadlessScriptTest, ReadsEveryKindOfStep) {
    const int esc = static_cast<int>(BackendKey::Escape);
    const int enter = static_cast<int>(BackendKey::Enter);
    const int up = static_cast<int>(BackendKey::Up);
    const int f1 = static_cast<int>(BackendKey::F1);
    const int f5 = static_cast<int>(BackendKey::F5);
    const int home = static_cast<int>(BackendKey::Home);
    // Plain text becomes one char event for each code point, and a byte that is not valid UTF-8
    // stands for itself: a lone e9 gives 233. With Ctrl or Alt a letter becomes a key event, while
    // Shift alone only changes the letter: <S-a> is char 65. One blank after "keys" separates and
    // further ones are typed, so "keys  a b " begins and ends with char 32. A "<" is typed as it
    // stands when a blank comes before the closing ">", as in <x y>, or when nothing closes it.
    const ScriptCase cases[] = {
        {"keys :q<Enter>", {"char 58", "char 113", "key " + std::to_string(enter)}},
        {"keys  a b ", {"char 32", "char 97", "char 32", "char 98", "char 32"}},
        {"keys <esc><ESC><Up><F1>",
         {"key " + std::to_string(esc), "key " + std::to_string(esc), "key " + std::to_string(up),
          "key " + std::to_string(f1)}},
        {"keys <C-x><A-f><M-F><S-F5><C-Home><C-[>",
         {"C-key 'x'", "A-key 'f'", "S-A-key 'F'", "S-key " + std::to_string(f5),
          "C-key " + std::to_string(home), "C-key '['"}},
        {"keys <lt>a<b <x y> <",
         {"char 60", "char 97", "char 60", "char 98", "char 32", "char 60", "char 120", "char 32",
          "char 121", "char 62", "char 32", "char 60"}},
        {"keys <Space><S-a>", {"char 32", "char 65"}},
        {"keys \xc3\xa9\xe2\x82\xac", {"char 233", "char 8364"}},  // é and the euro sign
        {"keys \xe2\x98\x83\xf0\x9f\x98\x80\xe9", {"char 9731", "char 128512", "char 233"}},
        {"keys", {}},
        {"press 3 4\nrelease right 5 6\nclick middle 1 2\nmove 7 8",
         {"down 1 3,4", "up 3 5,6", "down 2 1,2", "up 2 1,2", "move 7,8"}},
        {"wheel up 1 2\nwheel down 3 4 5", {"wheel 1 1,2", "wheel -5 3,4"}},
        {"resize 100x30", {"resize 100x30"}},
        {"drop a.txt \"with blank.txt\"", {"drop [a.txt] [with blank.txt]"}},
        {"paste one\\ntwo\\\\three", {"paste [one\ntwo\\three]"}},
        {"close\ndump\ndump colours\nDUMP COLORS",
         {"close", "dump", "dump colours", "dump colours"}},
        {"# a comment\n\n   \r\nkeys x\r\n", {"char 120"}},
    };
    // For the mouse lines the button comes first and may be left out, meaning button 1; a click
    // gives a press and a release. The wheel's count comes last: "wheel down 3 4 5" is five
    // notches down at 3,4, hence -5.
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.text);
        HeadlessScript script;
        std::string error;
        ASSERT_TRUE(parse_headless_script(c.text, script, error)) << error;
        EXPECT_EQ(steps_of(script), c.steps);
    }
}

TEST(HeadlessScriptTest, SizeAndFramesComeFirst) {
    HeadlessScript script;
    std::string error;
    ASSERT_TRUE(parse_headless_script("size 120x40\nframes free\nkeys a\n", script, error));
    EXPECT_EQ(script.columns, 120);
    EXPECT_EQ(script.rows, 40);
    EXPECT_FALSE(script.frames_fill);
    // Parses into the same object again: the size and the frames setting return to 80x25 and fill,
    // so nothing of the earlier script carries over.
    ASSERT_TRUE(parse_headless_script("keys a", script, error));
    EXPECT_EQ(script.columns, 80);
    EXPECT_EQ(script.rows, 25);
    EXPECT_TRUE(script.frames_fill);
}

TEST(HeadlessScriptTest, APixelDesktopTakesItsSizeInPixelsAndDumpsImages) {
    HeadlessScript script;
    std::string error;
    ASSERT_TRUE(parse_headless_script(
        "desktop pixels 1600x1200\nclick 1500 1100\nresize 2000x1500\ndump image \"a b.png\"\n",
        script, error))
        << error;
    // On a pixel desktop columns and rows hold pixels, which is why 1600x1200 passes although a
    // cell desktop stops at 1000 a side.
    EXPECT_TRUE(script.pixels);
    EXPECT_EQ(script.columns, 1600);
    EXPECT_EQ(script.rows, 1200);
    // The desktop line is a setting, not a step. The click makes two steps, so the resize is at
    // index 2 and the dump at index 3.
    ASSERT_EQ(script.steps.size(), 4u);
    EXPECT_EQ(script.steps[0].event.x, 1500);
    EXPECT_EQ(script.steps[2].event.width, 2000);
    EXPECT_EQ(script.steps[3].kind, HeadlessStep::Kind::Dump);
    EXPECT_EQ(script.steps[3].image, "a b.png");
}

// A script with one bad line and the full message expected for it, line number included.
struct BadCase {
    const char *text;
    const char *error;
};

TEST(HeadlessScriptTest, BadLinesAreNamedAndNothingIsKept) {
    // The limits depend on the desktop: 2 to 1000 cells a side, or 2 to 4096 pixels once "desktop
    // pixels" has been read, and the message names the unit that applies. Settings such as size,
    // frames and desktop must precede the first event, so a script starting with "keys a" fails on
    // its second line.
    const BadCase cases[] = {
        {"keys a\nkeys <Foo>", "line 2: unknown key <Foo> (write <lt> for a plain '<')"},
        {"keys <F13>", "line 1: unknown key <F13> (write <lt> for a plain '<')"},
        {"jump 1 2", "line 1: unknown step \"jump\""},
        {"press 1", "line 1: expected a column and a row, as in \"press 10 5\""},
        {"press left -1 2", "line 1: expected a column and a row, as in \"press 10 5\""},
        {"click 1 2 3", "line 1: too many words after \"click\""},
        {"move a b", "line 1: expected a column and a row, as in \"move 10 5\""},
        {"wheel sideways 1 2",
         "line 1: expected \"wheel up\" or \"wheel down\" and a column and a row"},
        {"wheel up 1 2 0", "line 1: the wheel turns 1 to 100 notches"},
        {"resize 1x5", "line 1: expected a size from 2x2 to 1000x1000, as in \"resize 80x25\""},
        {"size 5000x5", "line 1: expected a size from 2x2 to 1000x1000, as in \"size 80x25\""},
        {"keys a\nsize 80x25", "line 2: \"size\" comes before the first event; use \"resize\""},
        {"keys a\nframes free", "line 2: \"frames\" comes before the first event"},
        {"frames maybe", "line 1: expected \"frames free\" or \"frames fill\""},
        {"drop", "line 1: expected file names after \"drop\""},
        {"dump everything", "line 1: expected \"dump\", \"dump colours\" or \"dump image FILE\""},
        {"dump image a.png b.png",
         "line 1: expected \"dump image\" and a file name, as in \"dump image menu.png\""},
        {"dump image a.png",
         "line 1: \"dump image\" needs a pixel desktop (\"desktop pixels 640x480\")"},
        {"desktop pixels 640x480\ndump image",
         "line 2: expected \"dump image\" and a file name, as in \"dump image menu.png\""},
        {"desktop pixels 9000x20", "line 1: expected \"desktop pixels\" and a size from 2x2 to "
                                   "4096x4096, as in \"desktop pixels 640x480\""},
        {"desktop cells", "line 1: expected \"desktop pixels\" and a size from 2x2 to 4096x4096, "
                          "as in \"desktop pixels 640x480\""},
        {"keys a\ndesktop pixels 64x48", "line 2: \"desktop\" comes before the first event"},
        {"desktop pixels 64x48\nresize 5000x10",
         "line 2: expected a size in pixels from 2x2 to 4096x4096, as in \"resize 640x480\""},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.text);
        HeadlessScript script;
        std::string error;
        EXPECT_FALSE(parse_headless_script(c.text, script, error));
        EXPECT_EQ(error, c.error);
        // Some cases begin with a good line, such as "keys a" before an unknown key. Its step must
        // be gone too, so that a caller never plays half a script.
        EXPECT_TRUE(script.steps.empty());
    }
}

TEST(HeadlessScriptTest, LoadingAFile) {
    test::TempDir dir;
    std::string path = dir.file("script");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the loader opens the file.
    std::ofstream(path) << "size 30x5\nkeys hi\nbogus\n";
    HeadlessScript script;
    std::string error;
    EXPECT_FALSE(load_headless_script(path, script, error));
    // The loader puts the path before the parser's message; a file that cannot be read has no line
    // number to report.
    EXPECT_EQ(error, path + ": line 3: unknown step \"bogus\"");
    std::ofstream(path) << "size 30x5\nkeys hi\n";
    ASSERT_TRUE(load_headless_script(path, script, error));
    // Only the two letters of "hi" count, as the size line sets the desktop and adds no step.
    EXPECT_EQ(script.steps.size(), 2u);
    EXPECT_FALSE(load_headless_script(dir.file("missing"), script, error));
    EXPECT_EQ(error, "cannot read the script \"" + dir.file("missing") + "\"");
}

class HeadlessDumpTest : public WsysTest {};

// Paints what a dump has to tell apart: wide, stray and control characters, two colour pairs and
// one XORed cell.
LRESULT painter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT)
        return DefWindowProc(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 128));
    // The count is in bytes: 1 for the a, 3 for the wide character and 3 single ones make 7. On
    // screen they take 1 + 2 + 3 = 6 cells, exactly the width of the window.
    TextOut(dc, 0, 0, "a\xe6\x97\xa5\xe9\x80\x07", 7);  // UTF-8, two stray bytes, a control
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 0));
    TextOut(dc, 1, 1, "x", 1);
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, brush);
    int mode = SetROP2(dc, R2_XORPEN);
    // One cell, client (2, 1). The window starts at desktop column 1, so the dump reports the
    // cursor at row 1, column 3.
    Rectangle(dc, 2, 1, 3, 2);
    SetROP2(dc, mode);
    // The old brush goes back first, because a brush that is still selected cannot be deleted.
    SelectObject(dc, old);
    DeleteObject(brush);
    EndPaint(window, &paint);
    return 0;
}

TEST_F(HeadlessDumpTest, RowsColoursAndTheCursorBlock) {
    // The desktop is larger than the 6 by 2 window placed at column 1, so columns 0 and 7 and the
    // last row stay untouched and show how empty cells are dumped.
    use_desktop(8, 3);
    WNDCLASS wc{};
    wc.lpfnWndProc = painter;
    wc.lpszClassName = "Painter";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClass(&wc);
    CreateWindow("Painter", "Title", WS_VISIBLE, 1, 0, 6, 2, nullptr, nullptr, nullptr, nullptr);
    drain();
    EXPECT_EQ(desktop->dump(false),
              "--- screen 8x3, cursor row 1 column 3, title \"Title\"\n"
              " a\xe6\x97\xa5\xc3\xa9\xe2\x82\xac?\n"  // 日 in two cells, é, €
              "  x\n"
              "\n");
    // Each text row is followed by a row of letters, one a cell, standing for
    // foreground/background pairs named in order of first appearance. Text rows lose their
    // trailing blanks, but letter rows keep all 8 cells. The untouched cell at the top left takes
    // a, and the XORed cell shares that letter, since it is black on black as well.
    EXPECT_EQ(desktop->dump(true),
              "--- screen 8x3, cursor row 1 column 3, title \"Title\"\n"
              " a\xe6\x97\xa5\xc3\xa9\xe2\x82\xac?\n"
              "abbbbbba\n"
              "  x\n"
              "acdaccca\n"  // the XORed cell: white on white became black on black
              "\n"
              "aaaaaaaa\n"
              "colours: a=000000/000000 b=ffffff/000080 c=ffffff/ffffff d=000000/ffff00\n");
    // Starting at -1 makes it visible if the call succeeds without setting both values.
    int column = -1;
    int row = -1;
    ASSERT_TRUE(desktop->cursor_cell(&column, &row));
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 1);
}

TEST_F(HeadlessDumpTest, TheTitleStaysOnItsLine) {
    use_desktop(4, 1);
    // Quotes and backslashes gain a backslash and the line break becomes \x0a, so the header stays
    // one line; the c after that escape belongs to the title. The lone e9 comes out as the same
    // two UTF-8 bytes as the é before it.
    desktop->set_title("a \"b\"\\\nc caf\xc3\xa9 \xe9");  // UTF-8, then a byte of the code page
    EXPECT_EQ(
        desktop->dump(false),
        "--- screen 4x1, no cursor, title \"a \\\"b\\\"\\\\\\x0ac caf\xc3\xa9 \xc3\xa9\"\n\n");
}

TEST_F(HeadlessDumpTest, DumpsWaitUntilTheProgramIsIdle) {
    std::vector<std::string> dumps;
    desktop->set_dump_writer([&dumps](const std::string &d) { dumps.push_back(d); });
    HWND w = make("", WS_VISIBLE, 0, 0, 10, 2);
    // Typed characters go to the window with the focus, so without this the "a" would not arrive
    // as its WM_CHAR.
    SetFocus(w);
    HeadlessScript script;
    std::string error;
    ASSERT_TRUE(parse_headless_script("size 10x2\ndump\nkeys a\ndump\n", script, error));
    desktop->add_script(script);
    // A poll does not write a dump: the program may still be busy.
    MSG m;
    // The dump stands before the key in the script, so the poll finds no character either: steps
    // are not overtaken.
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE));
    EXPECT_TRUE(dumps.empty());
    // From here the end of the script counts as the end of the input, which is what lets the last
    // GetMessage return a quit instead of waiting.
    desktop->keep_input_open(false);
    ASSERT_TRUE(GetMessage(&m, nullptr, WM_CHAR, WM_CHAR));  // waits: the first dump runs
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('a'));
    ASSERT_EQ(dumps.size(), 1u);
    // 36 characters are the header line without its line break; the rows below it are not
    // compared.
    EXPECT_EQ(dumps[0].substr(0, 36), "--- screen 10x2, no cursor, title \"\"");
    EXPECT_FALSE(GetMessage(&m, nullptr, WM_QUIT, WM_QUIT));  // the end: the last dump, a quit
    EXPECT_EQ(dumps.size(), 2u);
    EXPECT_EQ(desktop->dumps_written(), 2);
}

TEST(HeadlessPixelTest, APixelDesktopDrawsWithRealFontsAndDumpsItsPicture) {
    // The sizes and the ink below come from installed fonts, so a machine without any skips the
    // test instead of failing it.
    if (font_faces_known(false).empty()) {
        GTEST_SKIP() << "fontconfig finds no font here (install fonts-dejavu-core)";
    }
    HeadlessBackend desktop;
    std::string message;
    ASSERT_TRUE(desktop.use_pixels(320, 200, message)) << message;
    DesktopMetrics m = desktop.metrics();
    EXPECT_FALSE(m.character_cells);
    EXPECT_EQ(m.width, 320);
    EXPECT_EQ(m.height, 200);
    EXPECT_GE(m.cell_width, 6);  // the 10-point cell font
    EXPECT_GE(m.cell_height, 12);
    EXPECT_FALSE(desktop.font_faces().empty());

    // Left, top, right and bottom, the last two exclusive. It also serves as the clip that lets
    // each drawing reach the whole picture.
    const BackendRect all{0, 0, 320, 200};
    // The white ground comes first, as the count below takes every pixel that is not white for
    // ink.
    desktop.fill_rect(all, {255, 255, 255}, all);
    BackendFont sans{"sans", 11, 400, false, false};
    desktop.draw_text(10, 10, "File", sans, {0, 0, 0}, {255, 255, 255}, true, all);
    int width = 0;
    int height = 0;
    desktop.measure_text("File", sans, &width, &height);
    EXPECT_GT(width, 10);
    EXPECT_LT(width, 40);
    // The block is 48 - 40 = 8 pixels wide and 66 - 50 = 16 high, which the dump reports as a
    // cursor of 8x16 at 40,50.
    desktop.xor_rect({40, 50, 48, 66}, {255, 255, 255}, all);
    EXPECT_EQ(desktop.dump(false), "--- picture 320x200, cursor 8x16 at 40,50, title \"\"\n");
    desktop.fill_rect({0, 40, 320, 70}, {255, 255, 255}, all);  // painted over: no block now
    EXPECT_EQ(desktop.dump(false), "--- picture 320x200, no cursor, title \"\"\n");
    ASSERT_NE(desktop.picture(), nullptr);
    // Counts ink inside the measured box only, so it ties measure_text to where draw_text really
    // drew. The bound is loose because the exact number depends on the font found.
    int inked = 0;
    for (int y = 10; y < 10 + height; y++) {
        for (int x = 10; x < 10 + width; x++) {
            inked += desktop.picture()->pixel(x, y) != 0xFFFFFFu ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 20);

    test::TempDir dir;
    EXPECT_EQ(desktop.dump_image(dir.file("p.png")),
              "--- picture 320x200, no cursor, title \"\", in \"" + dir.file("p.png") + "\"\n");
    EXPECT_TRUE(std::filesystem::exists(dir.file("p.png")));
    // The folder "none" was never made, so the write fails; the failure comes back as the dump's
    // text and not as an exception.
    EXPECT_EQ(desktop.dump_image(dir.file("none/p.png")),
              "--- picture 320x200 could not be written to \"" + dir.file("none/p.png") + "\"\n");

    // A new cell font comes to the window system as a new size.
    ASSERT_TRUE(desktop.set_cell_font("DejaVu Sans Mono", 12));
    EXPECT_EQ(desktop.picture()->cell_font().points, 12);
    EXPECT_FALSE(desktop.font_sizes("DejaVu Sans Mono").empty());
    BackendEvent event;
    // The picture keeps its width of 320. The resize event is there to make the window system read
    // the cell size again.
    ASSERT_TRUE(desktop.wait_event(event, 0));
    EXPECT_EQ(event.kind, BackendEvent::Kind::Resize);
    EXPECT_EQ(event.width, 320);
}

TEST(HeadlessPixelTest, AResizeMakesANewPictureOfThatSize) {
    if (font_faces_known(false).empty()) {
        GTEST_SKIP() << "fontconfig finds no font here (install fonts-dejavu-core)";
    }
    HeadlessBackend desktop;
    HeadlessScript script;
    std::string error;
    ASSERT_TRUE(parse_headless_script("desktop pixels 100x80\nresize 300x90\n", script, error));
    desktop.add_script(script);
    ASSERT_TRUE(desktop.error().empty()) << desktop.error();
    // Adding the script already makes the 100x80 picture, but the resize is still a pending step,
    // so the old width has to show here.
    EXPECT_EQ(desktop.metrics().width, 100);
    BackendEvent event;
    ASSERT_TRUE(desktop.wait_event(event, -1));
    // The size changes as the event is taken, so the metrics and the picture already agree with it
    // when wait_event returns.
    EXPECT_EQ(desktop.metrics().width, 300);
    EXPECT_EQ(desktop.metrics().height, 90);
    EXPECT_EQ(desktop.picture()->width(), 300);
}

}  // namespace
}  // namespace quill
