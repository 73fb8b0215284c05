#include "win/wqlset.h"

#include <algorithm>
#include <cstdio>

#include "ex/optvar.h"
#include "platform/profile.h"

namespace quill {

namespace {
constexpr const char *SECTION = "QuillSettings";
constexpr const char *FILE_NAME = "quill.ini";

void write_number(const char *key, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WritePrivateProfileString(SECTION, key, text, FILE_NAME);
}
}  // namespace

WSETTINGS win_quill_settings;

WSETTINGS::WSETTINGS() : controlz(o_controlz) {
    load_settings();
}

void WSETTINGS::set_start_rows(int value) {
    start_rows = std::clamp(value, 2, 96);
}

void WSETTINGS::set_start_cols(int value) {
    start_columns = std::clamp(value, 32, 512);
}

void WSETTINGS::load_settings() {
    set_drag_select(GetPrivateProfileInt(SECTION, "MouseDragSelect", 0, FILE_NAME));
    set_fullpath(GetPrivateProfileInt(SECTION, "ShowFullpath", 0, FILE_NAME));
    set_start_cols(GetPrivateProfileInt(SECTION, "StartupColumns", 80, FILE_NAME));
    set_start_rows(GetPrivateProfileInt(SECTION, "StartupRows", 24, FILE_NAME));
    set_controlz(GetPrivateProfileInt(SECTION, "ControlZ", 0, FILE_NAME));
}

void WSETTINGS::save_settings() {
    write_number("MouseDragSelect", drag_select);
    write_number("ShowFullpath", full_path);
    write_number("StartupColumns", start_columns);
    write_number("StartupRows", start_rows);
    write_number("ControlZ", *controlz);
}

void wqlset_reset() {
    win_quill_settings.load_settings();
}

}  // namespace quill
