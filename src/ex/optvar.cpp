/*
 * Start-up values of the option variables, which the option table reaches through char pointers
 * and other code reads directly by name, as open_temp_file does with o_directory. A number carries
 * its own bounds beside its value, and its bytes are unsigned so that limits up to 255 hold. A
 * default string must fit its array with the terminator, or the definition does not compile.
 */
#include "ex/optvar.h"

namespace quill {

char o_autoindent[1] = {0};
char o_autoprint[1] = {1};
char o_autotab[1] = {1};
char o_autowrite[1] = {0};
char o_beautify[1] = {0};
char o_cc[O_CC_SIZE] = "cc";
char o_charattr[1] = {0};
unsigned char o_columns[3] = {80, 32, 255};
char o_controlz[1] = {1};
char o_digraph[1] = {0};
// When this is emptied, open_temp_file uses the current directory instead.
char o_directory[O_DIRECTORY_SIZE] = "/tmp";
char o_edcompatible[1] = {0};
char o_encoding[O_ENCODING_SIZE] = "cp1252";
char o_equalprg[O_EQUALPRG_SIZE] = "fmt";
char o_errorbells[1] = {1};
char o_exrc[1] = {0};
char o_exrefresh[1] = {1};
char o_flash[1] = {1};
char o_flipcase[O_FLIPCASE_SIZE] =
    "\x87\x80\x81\x9A\x82\x90\x84\x8E\x86\x8F\x91\x92\x94\x99\xA4\xA5\x9B\x9D";
char o_hideformat[1] = {0};
char o_ignorecase[1] = {0};
char o_inputmode[1] = {0};
unsigned char o_keytime[3] = {2, 0, 50};
char o_keywordprg[O_KEYWORDPRG_SIZE] = "man";
unsigned char o_lines[3] = {25, 2, 96};
char o_list[1] = {0};
char o_magic[1] = {1};
char o_make[O_MAKE_SIZE] = "make";
char o_mesg[1] = {1};
char o_modelines[1] = {0};
char o_more[1] = {1};
unsigned char o_nearscroll[3] = {15, 0, 255};
char o_newfile[1] = {0};
char o_novice[1] = {0};
char o_number[1] = {0};
char o_optimize[1] = {0};
char o_paragraphs[O_PARAGRAPHS_SIZE] = "PPppIPLPQP";
char o_pcbios[1] = {0};  // no character window yet: the screen is a terminal or a script
char o_prompt[1] = {1};
char o_readonly[1] = {0};
char o_remap[1] = {1};
// With 5, report_filter says nothing for 4 lines out and 4 back, but reports 5 out and 4 back.
unsigned char o_report[3] = {5, 1, 127};
char o_ruler[1] = {0};
// While on, rpipe and run_program return -1 before they fork.
char o_safer[1] = {0};
unsigned char o_scroll[3] = {12, 1, 127};
char o_sections[O_SECTIONS_SIZE] = "NHSHSSSEse";
char o_shell[O_SHELL_SIZE] = "/bin/sh";
char o_showmatch[1] = {0};
char o_smd[1] = {0};
unsigned char o_shiftwidth[3] = {8, 1, 255};
unsigned char o_sidescroll[3] = {8, 1, 40};
char o_sync[1] = {1};
unsigned char o_tabstop[3] = {8, 1, 40};
unsigned char o_taglength[3] = {0, 0, 30};
char o_tags[O_TAGS_SIZE] = "tags";
char o_tagstack[1] = {1};
char o_term[O_TERM_SIZE] = "";
char o_terse[1] = {0};
char o_warn[1] = {1};
unsigned char o_window[3] = {0, 0, 255};
unsigned char o_wrapmargin[3] = {0, 0, 255};
char o_wrapscan[1] = {1};
char o_writeany[1] = {0};

}  // namespace quill
