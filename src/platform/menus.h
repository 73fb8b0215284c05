// Menus: menu resources held as data, the menu bar on a frame's menu row, pull-down boxes drawn
// over the windows, and the tracking of a menu by keyboard and mouse.
//
// A frame with a menu gets, while a menu is being used, the messages in this order:
// WM_INITMENU (wParam: the bar) once, WM_INITMENUPOPUP (wParam: the pull-down, lParam: its
// position in the bar) before each pull-down opens, WM_MENUSELECT (wParam: the item's id, or the
// pull-down's handle for a bar title; LOWORD(lParam): the item's MF_* flags, MF_POPUP for a
// title; HIWORD(lParam): the menu) whenever the highlight moves, a WM_MENUSELECT with flags
// 0xFFFF and no menu when the menu closes, and at last a posted WM_COMMAND (wParam: the chosen
// item's id, lParam 0).
//
// Keyboard: F10 highlights the first title of the bar; Alt+letter opens the title with that
// mnemonic; Left and Right move between titles, Down or Enter opens a pull-down, Up and Down move
// inside it, Enter or the item's mnemonic chooses, Escape closes the pull-down, then the bar.
// Greyed items can be highlighted but never chosen. Mouse: a press on a title opens its
// pull-down; dragging and releasing on an item chooses it; a click outside closes the menu.
#pragma once

#include <string>
#include <vector>

#include "platform/windows.h"

namespace quill {

// Item flags.
constexpr UINT MF_BYCOMMAND = 0x0000;   // the item argument is a command id (nested menus too)
constexpr UINT MF_BYPOSITION = 0x0400;  // the item argument is a position from 0
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;    // shown grey, cannot be chosen
constexpr UINT MF_DISABLED = 0x0002;  // cannot be chosen
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_POPUP = 0x0010;   // the item opens a pull-down (its id is the pull-down)
constexpr UINT MF_END = 0x0080;     // in a resource: the last item of its menu
constexpr UINT MF_HILITE = 0x0080;  // GetMenuState: the item is highlighted
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MENU_NOT_FOUND = 0xFFFFFFFF;  // result of the state calls for a missing item

// System commands the window system sends a frame's DefWindowProc to start a menu.
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;  // wParam: HT_*; lParam: desktop position
constexpr WPARAM HTMENU = 5;               // the press is on the menu row
constexpr WPARAM SC_KEYMENU = 0xF100;      // WM_SYSCOMMAND: lParam the mnemonic, 0 for F10
constexpr WPARAM SC_MOUSEMENU = 0xF090;    // WM_SYSCOMMAND: lParam the desktop position

// One record of a menu resource, in order. An MF_POPUP record opens a pull-down whose items
// follow it; the record with MF_END closes the menu it is in (the bar or a pull-down). text may
// hold '&' before the mnemonic letter and a tab before the accelerator text.
struct MenuResourceItem {
    const char *text;  // null or "" for a separator
    UINT id;           // the WM_COMMAND value; 0 for a pull-down title or a separator
    UINT flags;        // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED, MF_END
};

// Keeps a menu resource under name for LoadMenu (the program's resources). items ends with an
// item that has MF_END at the top level.
void register_menu_resource(const std::string &name, std::vector<MenuResourceItem> items);

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);  // and its pull-downs
BOOL IsMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT id_or_popup, const char *text);
// A new menu built from the resource; null for an unknown name.
HMENU LoadMenu(HINSTANCE instance, const char *name);
HMENU GetMenu(HWND window);  // a top-level window's menu (the one given to CreateWindow)
HMENU GetSubMenu(HMENU menu, int position);    // null when the item there opens no pull-down
int GetMenuItemCount(HMENU menu);              // -1 for an invalid menu
UINT GetMenuItemID(HMENU menu, int position);  // MENU_NOT_FOUND for a pull-down or none
// The item's text (with its '&' and tab) into buffer, bounded by room; its length.
int GetMenuString(HMENU menu, UINT item, char *buffer, int room, UINT flags);
// Set the enabled or checked state; return the previous one or MENU_NOT_FOUND.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT CheckMenuItem(HMENU menu, UINT item, UINT flags);
// The item's flags (MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR, MF_HILITE) or
// MENU_NOT_FOUND.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Replaces the item's text, id and flags (MF_BYCOMMAND or MF_BYPOSITION in flags).
BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, UINT new_id, const char *text);
BOOL DrawMenuBar(HWND window);  // draws the window's menu row again now

// What the window system's DefWindowProc does with the messages that start a menu; true when it
// started one. Runs the menu to its end (a modal loop).
bool menu_default_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Whether the desktop point lies on the menu row of the top-level window.
bool menu_row_contains(HWND window, POINT desktop_point);
// Draws the menu row of a top-level window that has a menu (part of its non-client area).
void menu_paint_bar(HWND window);
// The text of a menu item as shown: '&' marks dropped ("&&" is one '&'), the accelerator after
// the tab kept apart; mnemonic is the marked letter in lower case, or 0.
std::string menu_shown_text(const std::string &text, std::string *accelerator, char *mnemonic);

void menus_reset();  // every menu and resource forgotten (for tests)

}  // namespace quill
