/*
 * Sends the whole text to a printer as one job and keeps the printer choice between jobs.
 * wprint_file gets a device context, from the Printer Setup handles or else from the default
 * printer's profile entry, and works out the page height. It then runs print_file, whose output
 * WBPRINT collects in a line buffer. Each newline draws that buffer at a height computed from
 * position and starts a new page when the current one is full. The page size and output_port are
 * shared by the whole module, so they describe one print at a time.
 */
#include "win/winprint.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "buffer/blk.h"
#include "buffer/desktop_text.h"
#include "buffer/misc.h"
#include "ex/lfile.h"
#include "ex/lquill.h"
#include "ex/optvar.h"
#include "platform/dialogs.h"
#include "platform/windows.h"
#include "term/tio.h"
#include "win/wintop.h"

namespace quill {

int print_page_width = 0;
int print_page_height = 0;
HGLOBAL print_devmode = nullptr;
HGLOBAL print_devnames = nullptr;

namespace {

constexpr int LINE_GROWTH = 128;  // bytes the line buffer grows by
// With no page height known, a page ends when position passes this, that is when it reaches 67.
constexpr int UNKNOWN_PAGE_LINES = 66;
constexpr int PRINT_MARGIN = 20;
constexpr int PRINT_WIDTH = 80;
// A letter sheet of 20060 by 25960 table units comes out as 2532 by 3277 device units, fractions
// dropped.
constexpr double TABLE_TO_DEVICE = 0.1262362f;  // the paper table's units to device units

// Both get_output and wprint_file replace this, freeing the old copy first. The job's DOCINFO
// points at it, so it must not be freed before EndDoc.
char *output_port = nullptr;  // the port of the print in progress; owned

struct PaperEntry {
    int code;
    unsigned width;   // 1/2360 inch
    unsigned length;  // 1/2360 inch
};

constexpr PaperEntry paper_table[] = {
    {DMPAPER_LETTER, 20060, 25960},
    {DMPAPER_LETTERSMALL, 20060, 25960},
    {DMPAPER_TABLOID, 25960, 40120},
    {DMPAPER_LEDGER, 40120, 25960},
    {DMPAPER_LEGAL, 20060, 33040},
    // The common metric papers too, so that their pages are filled without running off them.
    {DMPAPER_A4, 19512, 27595},
    {DMPAPER_A5, 13751, 19512},
};

// The title of the frame window: the document's name.
void document_name(char *buffer, int size) {
    // An empty title also counts as none, since GetWindowText then returns 0, and the file name is
    // used instead.
    if (top_hWnd != nullptr && GetWindowText(top_hWnd, buffer, size) > 0) {
        return;
    }
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s",
                  origname.file != nullptr ? origname.file : "(no file)");
}

// Tells where the print went: in a box over the window, else on the message line.
void report(const char *text) {
    if (top_hWnd != nullptr) {
        MessageBox(top_hWnd, text, "Print", MB_OK | MB_ICONINFORMATION);
    } else {
        msg("%s", text);
    }
}

char *copy_of(const char *text) {
    std::size_t length = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The three fields of "device,driver,port"; false when one is missing.
bool split_device(char *entry, char *&device, char *&driver, char *&port) {
    // Cuts entry in place, so the three results point into it and live only as long as it does:
    // "Laser,drv,LPT1:" becomes "Laser", "drv" and "LPT1:". An empty port is accepted, an empty
    // device or driver is not.
    device = entry;
    driver = std::strchr(device, ',');
    if (driver == nullptr) {
        return false;
    }
    *driver++ = '\0';
    port = std::strchr(driver, ',');
    if (port == nullptr) {
        return false;
    }
    *port++ = '\0';
    return *device != '\0' && *driver != '\0';
}

void page_size_of(const DEVMODE &mode);

}  // namespace

WBPRINT::~WBPRINT() {
    std::free(line_buffer);
}

void WBPRINT::expand() {
    // capacity leaves out the terminator, hence the extra byte: the first call sets it to 128 and
    // allocates 129. The copy takes used + 1 bytes to bring the old terminator along.
    capacity += LINE_GROWTH;
    char *grown = static_cast<char *>(std::malloc(static_cast<std::size_t>(capacity) + 1));
    if (line_buffer != nullptr) {
        std::memcpy(grown, line_buffer, static_cast<std::size_t>(used) + 1);
    } else {
        grown[0] = '\0';
    }
    std::free(line_buffer);
    line_buffer = grown;
}

void WBPRINT::append(const char *text, int length) {
    // Grows as often as needed: 300 bytes into an empty buffer take three steps, to 384. The null
    // test gives even an empty text a buffer, because the terminator is written in any case.
    while (line_buffer == nullptr || used + length > capacity) {
        expand();
    }
    std::memcpy(line_buffer + used, text, static_cast<std::size_t>(length));
    used += length;
    line_buffer[used] = '\0';
}

void WBPRINT::print_char(char c) {
    append(&c, 1);
}

void WBPRINT::print_string(const char *text) {
    append(text, static_cast<int>(std::strlen(text)));
}

void WBPRINT::print_tab() {
    print_string("<TAB>");
}

void WBPRINT::flush_line() {
    if (line_buffer != nullptr && used > 0) {
        // The conversion can change the number of bytes, so TextOut gets the length of the
        // converted string and not used.
        std::string shown = text_to_desktop(std::string_view(line_buffer, used));  // UTF-8
        TextOut(printer_dc, x, line_height * position + margin, shown.data(),
                static_cast<int>(shown.size()));
    }
    // Capacity and used must return to 0 along with the pointer, or the next append would misjudge
    // its room.
    std::free(line_buffer);
    line_buffer = nullptr;
    capacity = used = 0;
}

void WBPRINT::print_newline() {
    // The line is drawn before position moves on, because flush_line takes its height on the page
    // from position. An empty line draws nothing but still uses up its place.
    flush_line();
    position++;
    x = 2 * margin;
    // With a line height of 50, a margin of 20 and a page height of 3277, position 65 gives 3270
    // and stays on the page, while 66 gives 3320 and starts a new one.
    bool full = page_height > 0 ? line_height * position + margin >= page_height
                                : position > UNKNOWN_PAGE_LINES;
    if (full) {
        EndPage(printer_dc);
        position = 0;
        StartPage(printer_dc);
    }
}

void WBPRINT::get_font_metrics() {
    TEXTMETRIC metrics{};
    GetTextMetrics(printer_dc, &metrics);
    line_height = metrics.tmHeight + metrics.tmExternalLeading;
    character_width = metrics.tmMaxCharWidth;
}

// The first argument is ignored; the page height comes from print_page_height. That is cleared
// first, so a paper size that cannot be found leaves 0, not the size from an earlier print.
void WBPRINT::wprint_file(int, int print_margin) {
    margin = print_margin;
    print_page_width = print_page_height = 0;
    if (print_devnames != nullptr) {
        printer_dc = CREATEPRINTERDC(print_devnames, print_devmode);
        get_output(print_devnames);
        // The paper it was set up with sets the page height, so no line runs past its foot.
        const DEVMODE *mode = print_devmode != nullptr
                                  ? static_cast<const DEVMODE *>(GlobalLock(print_devmode))
                                  : nullptr;
        if (mode != nullptr) {
            page_size_of(*mode);
            GlobalUnlock(print_devmode);
        }
    } else {
        char entry[65];
        GetProfileString("windows", "device", "", entry, sizeof entry);
        char *device = nullptr;
        char *driver = nullptr;
        char *port = nullptr;
        if (split_device(entry, device, driver, port)) {
            get_devmode(driver, device, port);
            std::free(output_port);
            // The port is copied because entry goes out of scope before the job is described and
            // started.
            output_port = copy_of(port);
            printer_dc = CreateDC(driver, device, port, nullptr);
        }
    }
    page_height = print_page_height;
    if (printer_dc == nullptr) {
        report("There is no printer to print on");
        return;
    }
    // Needs the device context, and must come before any output because print_newline places lines
    // by line_height.
    get_font_metrics();
    char name[256];
    document_name(name, sizeof name);
    document_info = DOCINFO{10, name, output_port};
    bool has_text = nlines > 1 || (nlines == 1 && fetchline(1)[0] != '\0');
    if (has_text && StartDoc(printer_dc, &document_info) > 0) {
        // The first page starts at position 1 and later pages at 0, so with a line height of 50
        // and a margin of 20 their first lines are drawn at 70 and 20.
        position = 1;
        x = 2 * margin;
        StartPage(printer_dc);
        expand_tabs = 1;
        print_file(1, nlines, 0, 0, o_tabstop[0], 0, PRINT_WIDTH);
        // Position is 0 when the last newline filled a page and opened the next, on which no line
        // has been finished.
        if (position != 0) {
            EndPage(printer_dc);
        }
        EndDoc(printer_dc);
        report(printer_last_report().c_str());
    } else if (has_text && !printer_last_report().empty()) {
        report(printer_last_report().c_str());
    } else if (!has_text) {
        report("Nothing to print");
    }
    std::free(output_port);
    output_port = nullptr;
    DeleteDC(printer_dc);
    printer_dc = nullptr;
    std::free(line_buffer);
    line_buffer = nullptr;
    capacity = used = 0;
}

namespace {

// The page size of the paper a device mode describes, into print_page_width and _height.
void page_size_of(const DEVMODE &mode) {
    unsigned width = 0;
    unsigned paper_length = 0;
    // An explicit length takes precedence over the paper code. A code that is not in the table
    // leaves both sizes 0, and printing falls back to counting lines.
    if ((mode.dmFields & DM_PAPERSIZE) && !(mode.dmFields & DM_PAPERLENGTH)) {
        for (const PaperEntry &entry : paper_table) {
            if (entry.code == mode.dmPaperSize) {
                width = entry.width;
                paper_length = entry.length;
            }
        }
    } else if (mode.dmFields & DM_PAPERLENGTH) {
        // An explicit size is in tenths of a millimetre: into the table's 1/2360 inch.
        width = static_cast<unsigned short>(mode.dmPaperWidth) * 2360u / 254u;
        // An A4 length of 2970 gives 27595, the same as its table row. The cast reads the signed
        // 16-bit field as unsigned, so a value above 32767 does not turn into a huge number.
        paper_length = static_cast<unsigned short>(mode.dmPaperLength) * 2360u / 254u;
    }
    // Landscape swaps the sides: a letter page is then 3277 wide and 2532 high.
    bool landscape = (mode.dmFields & DM_ORIENTATION) && mode.dmOrientation == DMORIENT_LANDSCAPE;
    print_page_width = static_cast<int>((landscape ? paper_length : width) * TABLE_TO_DEVICE);
    print_page_height = static_cast<int>((landscape ? width : paper_length) * TABLE_TO_DEVICE);
}

}  // namespace

// Asks the driver's ExtDeviceMode to fill in a device mode and takes the paper from that. If the
// library, the function or the call fails, the page size stays as the caller left it.
void get_devmode(const char *driver, const char *device, const char *port) {
    char path[256];
    UINT length = GetSystemDirectory(path, sizeof path);
    std::snprintf(path + length, sizeof path - length, "/%s.DRV", driver);
    HINSTANCE library = LoadLibrary(path);
    if (library == nullptr) {
        return;
    }
    auto ext_device_mode =
        reinterpret_cast<EXTDEVICEMODE>(GetProcAddress(library, "ExtDeviceMode"));
    DEVMODE mode{};
    if (ext_device_mode != nullptr &&
        ext_device_mode(ghWnd, library, &mode, device, port, nullptr, nullptr, DM_OUT_BUFFER) > 0) {
        page_size_of(mode);
    }
    FreeLibrary(library);
}

HDC CREATEPRINTERDC(HGLOBAL devnames, HGLOBAL devmode) {
    if (devnames == nullptr) {
        return nullptr;
    }
    const char *names = static_cast<const char *>(GlobalLock(devnames));
    if (names == nullptr) {
        return nullptr;
    }
    DEVNAMES offsets{};
    // The offsets count from the start of the names block, so the strings are read in place and
    // both blocks stay locked until CreateDC has returned.
    std::memcpy(&offsets, names, sizeof offsets);
    const DEVMODE *mode =
        devmode != nullptr ? static_cast<const DEVMODE *>(GlobalLock(devmode)) : nullptr;
    HDC dc = CreateDC(names + offsets.wDriverOffset, names + offsets.wDeviceOffset,
                      names + offsets.wOutputOffset, mode);
    if (mode != nullptr) {
        GlobalUnlock(devmode);
    }
    GlobalUnlock(devnames);
    return dc;
}

char *get_output(HGLOBAL devnames) {
    // The earlier copy is freed even when there is no new port, so a pointer returned before is no
    // longer valid. The module keeps ownership of the result.
    std::free(output_port);
    output_port = nullptr;
    if (devnames == nullptr) {
        return nullptr;
    }
    const char *names = static_cast<const char *>(GlobalLock(devnames));
    if (names != nullptr) {
        DEVNAMES offsets{};
        std::memcpy(&offsets, names, sizeof offsets);
        output_port = copy_of(names + offsets.wOutputOffset);
        GlobalUnlock(devnames);
    }
    return output_port;
}

void win_print_file() {
    WBPRINT printer;
    printer.wprint_file(0, PRINT_MARGIN);
}

void win_print_setup() {
    if (print_devnames == nullptr) {
        // PD_RETURNDEFAULT fetches the default printer without showing a dialog, so that the setup
        // dialog opens on it. Those handles are kept even if the user then cancels.
        PRINTDLG defaults{sizeof(PRINTDLG), top_hWnd, nullptr, nullptr, PD_RETURNDEFAULT};
        PrintDlg(&defaults);
        print_devmode = defaults.hDevMode;
        print_devnames = defaults.hDevNames;
    }
    PRINTDLG setup{sizeof(PRINTDLG), top_hWnd, print_devmode, print_devnames, PD_PRINTSETUP};
    if (PrintDlg(&setup)) {
        print_devmode = setup.hDevMode;
        print_devnames = setup.hDevNames;
    }
}

void winprint_reset() {
    std::free(output_port);
    output_port = nullptr;
    print_devmode = print_devnames = nullptr;  // the global memory module frees every block
    print_page_width = print_page_height = 0;
}

}  // namespace quill
