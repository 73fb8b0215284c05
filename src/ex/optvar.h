// The option variables: one global per option, named o_ and the option's name.
// A boolean is one byte (0 off); a number is three bytes: value, minimum, maximum;
// a string is a NUL-terminated array of the size given. "showmode" lives in o_smd and
// "timeout" shares the byte of o_keytime.
#pragma once

namespace quill {

extern char o_autoindent[1];
extern char o_autoprint[1];
extern char o_autotab[1];
extern char o_autowrite[1];
extern char o_beautify[1];
constexpr int O_CC_SIZE = 30;
extern char o_cc[O_CC_SIZE];
extern char o_charattr[1];
extern unsigned char o_columns[3];
extern char o_controlz[1];
extern char o_digraph[1];
constexpr int O_DIRECTORY_SIZE = 256;  // a folder path of up to 255 bytes
extern char o_directory[O_DIRECTORY_SIZE];
extern char o_edcompatible[1];
constexpr int O_ENCODING_SIZE = 8;
extern char o_encoding[O_ENCODING_SIZE];  // "utf-8" or "cp1252": how loaded text is read
constexpr int O_EQUALPRG_SIZE = 80;
extern char o_equalprg[O_EQUALPRG_SIZE];
extern char o_errorbells[1];
extern char o_exrc[1];
extern char o_exrefresh[1];
extern char o_flash[1];
constexpr int O_FLIPCASE_SIZE = 80;
extern char o_flipcase[O_FLIPCASE_SIZE];
extern char o_hideformat[1];
extern char o_ignorecase[1];
extern char o_inputmode[1];
extern unsigned char o_keytime[3];
constexpr int O_KEYWORDPRG_SIZE = 80;
extern char o_keywordprg[O_KEYWORDPRG_SIZE];
extern unsigned char o_lines[3];
extern char o_list[1];
extern char o_magic[1];
constexpr int O_MAKE_SIZE = 30;
extern char o_make[O_MAKE_SIZE];
extern char o_mesg[1];
extern char o_modelines[1];
extern char o_more[1];
extern unsigned char o_nearscroll[3];
extern char o_newfile[1];
extern char o_novice[1];
extern char o_number[1];
extern char o_optimize[1];
constexpr int O_PARAGRAPHS_SIZE = 30;
extern char o_paragraphs[O_PARAGRAPHS_SIZE];
extern char o_pcbios[1];
extern char o_prompt[1];
extern char o_readonly[1];
extern char o_remap[1];
extern unsigned char o_report[3];
extern char o_ruler[1];
extern char o_safer[1];
extern unsigned char o_scroll[3];
constexpr int O_SECTIONS_SIZE = 30;
extern char o_sections[O_SECTIONS_SIZE];
constexpr int O_SHELL_SIZE = 60;
extern char o_shell[O_SHELL_SIZE];
extern char o_showmatch[1];
extern char o_smd[1];
extern unsigned char o_shiftwidth[3];
extern unsigned char o_sidescroll[3];
extern char o_sync[1];
extern unsigned char o_tabstop[3];
extern unsigned char o_taglength[3];
constexpr int O_TAGS_SIZE = 256;
extern char o_tags[O_TAGS_SIZE];
extern char o_tagstack[1];
constexpr int O_TERM_SIZE = 30;
extern char o_term[O_TERM_SIZE];
extern char o_terse[1];
extern char o_warn[1];
extern unsigned char o_window[3];
extern unsigned char o_wrapmargin[3];
extern char o_wrapscan[1];
extern char o_writeany[1];

// Every option variable back to its built-in default: the value its definition above gives,
// copied at start-up beside the option table (for tests and start-up).
void optvar_reset();

}  // namespace quill
