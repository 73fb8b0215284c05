// The character window turns desktop keys into keystrokes: cursor and editing keys as a 0 byte
// and a code, function keys by their number and modifiers, typed characters as they are.
#include <string>

#include <gtest/gtest.h>

#include "buffer/chars.h"
#include "ex/lquill.h"
#include "support/window_fixture.h"
#include "term/tio.h"
#include "visual/vi.h"
#include "win/winbar.h"
#include "win/winchque.h"
#include "win/winchr.h"
#include "win/wintop.h"
#include "win/wqlset.h"

namespace quill::test {
namespace {

class KeyTableTest : public WindowTest {};

// Builds the two bytes queued for a special key, so 0x49 becomes 00 49. The count constructor is
// needed because a "\0" literal would convert to an empty string.
std::string pair(int code) {
    return std::string(1, '\0') + static_cast<char>(code);
}

TEST_F(KeyTableTest, CursorAndEditingKeysQueueTheirCodes) {
    struct KeyCase {
        const char *key;
        int code;
        int ctrl_code;
    };
    const KeyCase cases[] = {
        {"PageUp", 0x49, 0x84}, {"PageDown", 0x51, 0x76}, {"End", 0x4F, 0x75},
        {"Home", 0x47, 0x77},   {"Left", 0x4B, 0x73},     {"Up", 0x48, 0x8D},
        {"Right", 0x4D, 0x74},  {"Down", 0x50, 0x91},     {"Insert", 0x52, 0x92},
        {"Del", 0x53, 0x93},
    };
    // Each expectation names the latest key alone, so queued() has to empty the queue as it reads
    // it.
    for (const KeyCase &c : cases) {
        type(std::string("<") + c.key + ">");
        EXPECT_EQ(queued(), pair(c.code)) << c.key;
        type(std::string("<C-") + c.key + ">");
        EXPECT_EQ(queued(), pair(c.ctrl_code)) << "Ctrl+" << c.key;
    }
}

// Codes run upward from F2 in each group: plain F12 is 0x3C + 10 = 0x46, Shift+F5 is 0x5F + 3 =
// 0x62, and Ctrl+Shift+F6 is 0x55 + 4 = 0x59 because Ctrl wins over Shift. F3 and F4 queue
// ordinary command characters instead.
TEST_F(KeyTableTest, FunctionKeysQueueCodesByNumberAndModifier) {
    struct FunctionCase {
        const char *keys;
        // A std::string, since a plain C string would end at the leading 0 byte.
        std::string queued;
    };
    const FunctionCase cases[] = {
        {"<F2>", pair(0x3C)},   {"<C-F2>", pair(0x55)},
        {"<S-F2>", pair(0x5F)}, {"<S-F5>", pair(0x62)},
        {"<F10><Esc>", ""},  // F10 opens the menu bar, Escape closes it
        {"<F12>", pair(0x46)},  {"<C-S-F6>", pair(0x59)},
        {"<F1><Esc>", ""},  // the help viewer, closed again
        {"<F3>", "n"},      // Search again
        {"<F4>", "&"},      // Replace again with no Replace dialog before
    };
    for (const FunctionCase &c : cases) {
        type(c.keys);
        EXPECT_EQ(queued(), c.queued) << c.keys;
    }
}

TEST_F(KeyTableTest, TypedCharactersArriveAsTheyAreAndAreCounted) {
    type("a:<Enter><Esc><Tab><BS>");
    EXPECT_EQ(charkey, 6);
    EXPECT_EQ(queued(), "a:\r\033\t\b");
}

// A typed character is queued as the text holds it; cp1252 text refuses one it cannot hold
// rather than queue a stand-in.
TEST_F(KeyTableTest, TypedCharactersAreQueuedInTheTextsEncoding) {
    struct EncodingCase {
        TextEncoding encoding;
        const char *keys;
        const char *queued;
        bool refused;
    };
    const EncodingCase cases[] = {
        {TextEncoding::Utf8, "A\xe2\x86\x92", "A\xe2\x86\x92", false},
        {TextEncoding::Utf8, "\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80",
         "\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80", false},
        {TextEncoding::Cp1252, "\xc3\xa9\xe2\x82\xac", "\xe9\x80", false},
        {TextEncoding::Cp1252, "A\xe2\x86\x92", "A", true},
    };
    for (const EncodingCase &c : cases) {
        text_encoding = c.encoding;
        msg_history_clear();
        charkey = 0;
        type(c.keys);
        // charkey counts queued bytes, not characters: "A" and an arrow make 1 + 3 = 4 in UTF-8,
        // while in cp1252 the refused arrow adds nothing and the count is 1.
        EXPECT_EQ(charkey, static_cast<int>(std::string(c.queued).size())) << c.keys;
        EXPECT_EQ(queued(), c.queued) << c.keys;
        bool refused = !msg_history().empty() &&
                       msg_history().back() == "That character can't be stored in a cp1252 text";
        EXPECT_EQ(refused, c.refused) << c.keys;
    }
    // The last case already leaves cp1252 here; setting it explicitly keeps that true if the cases
    // are reordered.
    text_encoding = TextEncoding::Cp1252;
}

// A scroll code is only remembered when it arrives, and SB_ENDSCROLL turns it into keystrokes.
// Dragging the box therefore sends one command for the place where it was released, such as 120Gz.
// for position 120.
TEST_F(KeyTableTest, TheScrollBarActsWhenItsActionEnds) {
    mode = MODE_VI;
    vi_mode = 0;  // no visual key is read: the arrows move no cursor here
    struct ScrollCase {
        WPARAM code;
        int position;
        std::string queued;
    };
    const ScrollCase cases[] = {
        {SB_PAGEDOWN, 0, pair(0x51)},
        {SB_PAGEUP, 0, pair(0x49)},
        {SB_THUMBPOSITION, 120, "120Gz."},
        {SB_TOP, 0, "1G"},
        {SB_BOTTOM, 0, "$Gz."},
        {SB_LINEDOWN, 0, ""},
    };
    for (const ScrollCase &c : cases) {
        SendMessage(ghWnd, WM_VSCROLL, c.code, MAKELPARAM(c.position, 0));
        EXPECT_EQ(queued(), "") << "nothing before the end, code " << c.code;
        SendMessage(ghWnd, WM_VSCROLL, SB_ENDSCROLL, 0);
        EXPECT_EQ(queued(), c.queued) << "code " << c.code;
    }
    // The same page-down that queued a key pair in visual mode must now leave the queue empty,
    // even after the end message.
    mode = MODE_EX;
    SendMessage(ghWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
    SendMessage(ghWnd, WM_VSCROLL, SB_ENDSCROLL, 0);
    EXPECT_EQ(queued(), "") << "ex mode reads lines: the scroll bar sends nothing into them";
}

TEST_F(KeyTableTest, WithDragSelectADragStartsASelectionAndAClickEndsIt) {
    win_quill_settings.drag_select = 1;
    // A drag may queue a command only while the editor waits for one, which this value of vi_mode
    // stands for.
    vi_mode = KC_COMMAND;
    SendMessage(ghWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 1));
    EXPECT_EQ(queued(), "v");
    // Nothing runs the queued v in this test, so the selection it would start is set by hand; a
    // nonzero V_from means that one exists.
    V_from = make_pos(1, 0);
    SendMessage(ghWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, 1));
    EXPECT_EQ(queued(), "") << "a selection is already there";
    SendMessage(ghWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 1));
    // The two bytes expected after the release are a backslash and an Escape.
    SendMessage(ghWnd, WM_LBUTTONUP, 0, MAKELPARAM(4, 1));
    EXPECT_EQ(queued(), "\\\033") << "the click cancels the selection through the pop-up menu";
    V_from = 0;
    win_quill_settings.drag_select = 0;
    SendMessage(ghWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3, 1));
    EXPECT_EQ(queued(), "") << "without the setting a drag only moves the cursor";
}

// The first argument counts from F1 as 0, so 1 is F2 and 4 is F5; then come Ctrl and Shift. A key
// outside the extended table, such as a letter, gives a null pointer, so callers have to test the
// result before using it.
TEST(KeyTable, CodesFollowTheFunctionKeyRule) {
    EXPECT_EQ(function_key_code(1, false, false), 0x3C);
    EXPECT_EQ(function_key_code(1, true, true), 0x55) << "Ctrl is tested first";
    EXPECT_EQ(function_key_code(4, false, true), 0x62);
    EXPECT_EQ(find_extended_key(VK_HOME)->ctrl_code, 0x77);
    EXPECT_EQ(find_extended_key('A'), nullptr);
}

}  // namespace
}  // namespace quill::test
