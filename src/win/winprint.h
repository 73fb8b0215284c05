// Printing the text: File, Print sends the whole text to the chosen printer, formatted by the
// line engine into pages; File, Printer Setup chooses the printer and its paper.
#pragma once

#include <cstdint>

#include "platform/globalmem.h"
#include "platform/printer.h"
#include "ex/bprint.h"

namespace quill {

class WBPRINT : public BPRINT {
public:
    explicit WBPRINT(HDC dc = nullptr) : printer_dc(dc) {}
    ~WBPRINT() override;

    void print_char(char c) override;
    void print_string(const char *text) override;
    void print_newline() override;
    void print_tab() override;

    // Prints the whole text; page_height is in device units (0 or less: unknown), the margin too.
    // The page height derived for the default printer during the call governs instead.
    void wprint_file(int page_height, int margin);
    void get_font_metrics();  // line height and character width of the printer's own font
    void flush_line();        // draws the collected line and empties the buffer
    void expand();            // the line buffer grows by 128 bytes

    HDC printer_dc = nullptr;     // the printer's device context
    char *line_buffer = nullptr;  // the current output line, NUL-terminated; owned
    int capacity = 0;             // bytes of line_buffer, its terminator excluded
    int position = 0;             // line position on the current page
    int x = 0;                    // left edge of the current line, device units
    int page_height = 0;          // device units; 0 or less: unknown
    int line_height = 0;          // tmHeight + tmExternalLeading
    int character_width = 0;      // tmMaxCharWidth
    int margin = 0;               // device units
    DOCINFO document_info{};      // the job's name and port

private:
    int used = 0;  // characters in line_buffer
    void append(const char *text, int length);
};

// The page width and height of the default printer's paper for the print in progress, device
// units; 0 when unknown.
extern int print_page_width;
extern int print_page_height;

// Derives the page size of a printer's paper through its driver.
void get_devmode(const char *driver, const char *device, const char *port);

// A printer device context from the handles Printer Setup returned (devnames in the high word,
// devmode in the low one); null when there are no printer names.
HDC CREATEPRINTERDC(HGLOBAL devnames, HGLOBAL devmode);

// The port of a printer-names block, as a new copy that replaces the previous one; null for none.
char *get_output(HGLOBAL devnames);

void win_print_file();   // File, Print
void win_print_setup();  // File, Printer Setup

// The handles Printer Setup chose (null until it was used).
extern HGLOBAL print_devmode;
extern HGLOBAL print_devnames;

void winprint_reset();  // back to no printer chosen (for tests)

}  // namespace quill
