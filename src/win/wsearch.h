// The Search and Replace dialogs, Search again (F3) and Replace again (F4), and the box that
// reports their pattern errors. The dialogs never search themselves: they test-compile the
// pattern and send the editor the keys of a "/" or "?" search or of a substitute command. What
// was typed is remembered in most-recently-used lists kept in the settings file.
#pragma once

#include <string>
#include <vector>

#include "win/history.h"

namespace quill {

constexpr int DIALOG_TEXT_ROOM = 128;  // the remembered texts; the dialogs read at most 126

extern HISTORY search_history;               // 10 slots, section "SearchHistory", prefix "Search"
extern HISTORY replace_history;              // 10 slots, section "ReplaceHistory", prefix "Replace"
extern char last_search[DIALOG_TEXT_ROOM];   // the Search dialog's pattern
extern char last_pattern[DIALOG_TEXT_ROOM];  // the Replace dialog's pattern
extern char last_replacement[DIALOG_TEXT_ROOM];  // the Replace dialog's replacement
extern bool search_backward;                     // Search Backward was chosen
extern bool replace_line_only;                   // Current Line Only (else the entire file)
extern bool replace_first_only;      // Replace First on Line Only (else all on the line)
extern bool replace_pending;         // a Replace dialog's command is still to be sent
extern const char *message_caption;  // caption of the pattern error boxes

// Shows text in a warning box titled message_caption, owner the frame.
void win_message(const char *text);

// Every text win_message has shown since the last reset, in order (what tests read).
std::vector<std::string> &win_message_history();

// Whether text has a "/" not preceded by an unescaped "\".
bool has_unescaped_slash(const char *text);

void wmenu_search();         // the Search dialog
void wmenu_replace();        // the Replace dialog
void wmenu_search_again();   // sends "n"
void wmenu_replace_again();  // the pending substitute command, else "&"

// Registers "SearchDialog" and "ReplaceDialog" for DialogBox.
void wsearch_register_templates();

// Back to a freshly started editor.
void wsearch_reset();

}  // namespace quill
