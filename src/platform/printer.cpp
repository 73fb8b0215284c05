/*
 * Prints through the Windows printing calls: a DC handle stands for a Printer record in the shared
 * PrinterState, and cairo turns the text drawn on it into a PDF held in memory. The calls run
 * CreateDC, StartDoc, then StartPage, printer_text_out and EndPage for each page, EndDoc and
 * DeleteDC. EndDoc writes the PDF into the documents folder or hands it to lp, and the outcome is
 * left as a sentence for printer_last_report. The rest answers what a program asks before a job:
 * printer names, the default printer, paper settings, and the setup dialog behind PrintDlg.
 */
#include "platform/printer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "platform/cairo_lib.h"
#include "platform/cell_text.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/helper_program.h"

namespace quill {

namespace {

// Programs draw in these units on any printer: Letter is 612 / 72 * 300 = 2550 units wide and 792
// / 72 * 300 = 3300 high.
constexpr double UNITS_PER_INCH = 300.0;
constexpr int LINE_HEIGHT = 50;  // units of the 12-point face (12 / 72 inch)
// Used only for the text metrics; printer_text_out places its text by BASELINE.
constexpr int ASCENT = 40;
constexpr int BASELINE =
    28;  // from a line's top: the Letter page's last line keeps its baseline on the paper
constexpr int FACE_WIDTH = 30;                   // a fixed-pitch face is 0.6 of its size wide
constexpr double PRINTABLE_BORDER = 18;          // points (a quarter inch) no printer reaches
// Handles are numbers counted up from here, not addresses; printer_of looks them up in the map.
constexpr std::uintptr_t FIRST_DC = 0x40000000;  // printer handles lie above the windows' ones
constexpr const char *SYSTEM_FOLDER = "/usr/lib/quill";
constexpr const char *PAGE_FACE = "monospace";  // the pages' face

// The faces that draw the characters the page's face lacks, found through fontconfig (as a
// desktop finds them) and kept for the document.
class FontFallback {
public:
    FontFallback() = default;
    // Copying is barred because the matched pattern is owned here: two copies would both destroy
    // it.
    FontFallback(const FontFallback &) = delete;
    FontFallback &operator=(const FontFallback &) = delete;
    ~FontFallback() { release(); }

    // The family that draws code: empty for the page's own face (also when no face has it).
    const std::string &family_for(char32_t code) {
        // The returned reference is this empty string or a string in the map. A std::map does not
        // move its entries, so it holds until release. ASCII is answered first, without asking
        // fontconfig.
        static const std::string own;
        if (code < 0x80 || !page_face_ready() || cairo_fn.char_set_has_char(page_chars_, code)) {
            return own;
        }
        auto found = families_.find(code);
        if (found == families_.end()) {
            // An empty answer is stored too, so a character that no face has is searched for once
            // per document.
            found = families_.emplace(code, find_family(code)).first;
        }
        return found->second;
    }

    // Gives back what fontconfig made (before its caches go).
    void release() {
        // The character set belongs to the pattern, so both pointers are cleared together; a
        // second release then finds nothing to destroy.
        if (page_face_ != nullptr) {
            cairo_fn.pattern_destroy(page_face_);
        }
        page_face_ = nullptr;
        page_chars_ = nullptr;
        families_.clear();
    }

private:
    // Takes over pattern and destroys it whatever the result; the caller owns the match, which may
    // be null. Fontconfig expects both substitutions to be made before a match.
    static FcPattern *best_match(FcPattern *pattern) {
        cairo_fn.config_substitute(nullptr, pattern, FcMatchPattern);
        cairo_fn.default_substitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern *match = cairo_fn.font_match(nullptr, pattern, &result);
        cairo_fn.pattern_destroy(pattern);
        return match;
    }

    bool page_face_ready() {
        if (page_face_ == nullptr) {
            FcPattern *pattern = cairo_fn.pattern_create();
            cairo_fn.pattern_add_string(pattern, FC_FAMILY,
                                        reinterpret_cast<const FcChar8 *>(PAGE_FACE));
            page_face_ = best_match(pattern);
            if (page_face_ == nullptr ||
                cairo_fn.pattern_get_char_set(page_face_, FC_CHARSET, 0, &page_chars_) !=
                    FcResultMatch) {
                // The face is kept although its characters are unknown, so the match is not
                // repeated and all text stays in the page's face.
                page_chars_ = nullptr;
            }
        }
        return page_chars_ != nullptr;
    }

    // Asks for a face with this one character, preferring the page's family. Fontconfig returns
    // its nearest face even when that lacks the character, so the match is checked before its name
    // is used.
    static std::string find_family(char32_t code) {
        FcPattern *pattern = cairo_fn.pattern_create();
        FcCharSet *wanted = cairo_fn.char_set_create();
        cairo_fn.char_set_add_char(wanted, code);
        cairo_fn.pattern_add_char_set(pattern, FC_CHARSET, wanted);
        cairo_fn.pattern_add_string(pattern, FC_FAMILY,
                                    reinterpret_cast<const FcChar8 *>(PAGE_FACE));
        // The pattern keeps its own hold on the set, so this one can be let go before the match.
        cairo_fn.char_set_destroy(wanted);
        FcPattern *match = best_match(pattern);
        std::string family;
        FcCharSet *chars = nullptr;
        FcChar8 *name = nullptr;
        if (match != nullptr &&
            cairo_fn.pattern_get_char_set(match, FC_CHARSET, 0, &chars) == FcResultMatch &&
            cairo_fn.char_set_has_char(chars, code) &&
            cairo_fn.pattern_get_string(match, FC_FAMILY, 0, &name) == FcResultMatch) {
            // The name points into match, so it is copied before match is destroyed.
            family = reinterpret_cast<const char *>(name);
        }
        if (match != nullptr) {
            cairo_fn.pattern_destroy(match);
        }
        return family;
    }

    FcPattern *page_face_ = nullptr;            // the page's face as fontconfig matched it
    FcCharSet *page_chars_ = nullptr;           // its characters (owned by page_face_)
    std::map<char32_t, std::string> families_;  // the family found for each character asked
};

// One printer handle. surface and cr are set from StartDoc to EndDoc, and the page and text calls
// test cr to learn whether a document is open. Cairo keeps the record's address for collect, so a
// record must not move while its surface exists; the map it lives in guarantees that.
struct Printer {
    std::string device;  // the printer's name
    std::string output;  // its port
    DEVMODE mode{};      // the paper
    std::string title;   // the document's name
    std::string pdf;     // the document so far
    cairo_surface_t *surface = nullptr;
    cairo_t *cr = nullptr;
    bool in_page = false;
    bool drawn = false;  // the current page has text on it
    int pages = 0;
    std::unique_ptr<FontFallback> fonts;  // the faces for characters the page's face lacks
};

// What the handles share, one for the process: the open printers, the last report and the settings
// that printer_reset puts back.
struct PrinterState {
    std::map<std::uintptr_t, Printer> printers;
    // Counts up only, so the number of a deleted handle does not come back before printer_reset.
    std::uintptr_t next = FIRST_DC;
    std::string report;
    std::string output_folder;
    // Milliseconds that one run of a helper program may take.
    int time_limit = 3000;
};

PrinterState &state() {
    static PrinterState instance;
    return instance;
}

// Null for a handle that was deleted or is not a printer's, which is how the public calls
// recognise a wrong one.
Printer *printer_of(HDC dc) {
    auto found = state().printers.find(reinterpret_cast<std::uintptr_t>(dc));
    return found == state().printers.end() ? nullptr : &found->second;
}

// Cairo calls this with each piece of the PDF as it is made, the last ones when the surface is
// finished, so pdf is complete only after close_surface.
cairo_status_t collect(void *closure, const unsigned char *data, unsigned int length) {
    static_cast<Printer *>(closure)->pdf.append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The paper in points (1/72 inch), by the device mode's paper size and orientation.
void paper_points(const DEVMODE &mode, double &width, double &height) {
    // Three steps whose order matters: the named size, then an explicit size that replaces it,
    // then the swap for landscape, which thus applies to either.
    width = 612;  // Letter
    height = 792;
    switch (mode.dmPaperSize) {
    case DMPAPER_LEGAL:
        height = 1008;
        break;
    case DMPAPER_TABLOID:
        width = 792;
        height = 1224;
        break;
    case DMPAPER_LEDGER:
        width = 1224;
        height = 792;
        break;
    case DMPAPER_A4:
        width = 595.28;
        height = 841.89;
        break;
    case DMPAPER_A5:
        width = 419.53;
        height = 595.28;
        break;
    default:
        break;
    }
    if ((mode.dmFields & DM_PAPERLENGTH) && (mode.dmFields & DM_PAPERWIDTH) &&
        mode.dmPaperLength > 0 && mode.dmPaperWidth > 0) {
        // A width of 2100 tenths of a millimetre gives 2100 / 254 * 72 = 595.28 points, the width
        // of A4.
        width = mode.dmPaperWidth / 254.0 * 72;  // tenths of a millimetre
        height = mode.dmPaperLength / 254.0 * 72;
    }
    if ((mode.dmFields & DM_ORIENTATION) && mode.dmOrientation == DMORIENT_LANDSCAPE) {
        std::swap(width, height);
    }
}

void close_surface(Printer &p) {
    // The context goes before its surface, and finishing the surface writes the end of the PDF
    // through collect. Cleared pointers make a second call do nothing.
    if (p.cr != nullptr) {
        cairo_fn.destroy(p.cr);
        p.cr = nullptr;
    }
    if (p.surface != nullptr) {
        cairo_fn.surface_finish(p.surface);
        cairo_fn.surface_destroy(p.surface);
        p.surface = nullptr;
    }
}

// Gives the program's output, or nothing when it is not installed, fails or runs out of time.
// answered turns false only for the last of these, so a system without the print commands is not
// reported as a service that keeps silent.
std::string run_quietly(const std::vector<std::string> &argv, bool &answered) {
    std::string path = find_on_path(argv[0]);
    answered = true;
    if (path.empty()) {
        return "";
    }
    std::string output;
    HelperResult result = run_helper(path, argv, "", &output, state().time_limit);
    if (result == HelperResult::timed_out) {
        answered = false;
    }
    return result == HelperResult::ok ? output : "";
}

// The folder set by the program comes first, then XDG_DOCUMENTS_DIR if it is an absolute path,
// then HOME, and last the current directory.
std::string documents_folder() {
    if (!state().output_folder.empty()) {
        return state().output_folder;
    }
    const char *documents = std::getenv("XDG_DOCUMENTS_DIR");
    if (documents != nullptr && documents[0] == '/') {
        return documents;
    }
    const char *home = std::getenv("HOME");
    return home != nullptr && home[0] != '\0' ? home : ".";
}

// A file name from a document name: its last path part, without characters a name cannot hold.
std::string file_name_of(const std::string &title) {
    // "/home/me/plan.txt" gives "plan.txt", which is stored as "plan.txt.pdf"; a title ending in
    // '/' leaves nothing and becomes "document".
    std::string name = title.substr(
        title.find_last_of('/') == std::string::npos ? 0 : title.find_last_of('/') + 1);
    for (char &c : name) {
        if (c == '/' || static_cast<unsigned char>(c) < ' ') {
            c = '_';
        }
    }
    return name.empty() || name == "." || name == ".." ? "document" : name;
}

// Writes the document into the documents folder under a name no file has yet.
void deliver_to_file(Printer &p) {
    std::string base = documents_folder() + "/" + file_name_of(p.title);
    // The names tried are "plan.pdf", "plan-1.pdf" and so on up to "plan-999.pdf".
    for (int number = 0; number < 1000; number++) {
        std::string path = base;
        if (number > 0) {
            path.append(1, '-').append(std::to_string(number));
        }
        path.append(".pdf");
        // O_EXCL makes the test for an existing file and its creation one step, so a file that
        // appears in between is not overwritten.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            continue;
        }
        if (fd < 0) {
            state().report = "Can't write \"" + path + "\": " + std::strerror(errno);
            return;
        }
        bool written = write_all(fd, p.pdf.data(), p.pdf.size());
        // A write error may show only at close, so its result counts. close stands first in the
        // condition so that it runs even after a failed write.
        written = close(fd) == 0 && written;
        if (!written) {
            unlink(path.c_str());
            state().report = "Trouble writing \"" + path + "\"";
            return;
        }
        state().report = "Printed to \"" + path + "\"";
        return;
    }
    state().report = "Can't find a free name for \"" + base + ".pdf\"";
}

// Hands the document to the print service as a job on its printer.
void deliver_to_service(Printer &p) {
    const char *folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && folder[0] == '/' ? folder : "/tmp") +
                          "/quill-print-XXXXXX";
    int fd = mkstemp(pattern.data());  // created exclusively, mode 0600
    // mkstemp has put the real name into pattern, which serves as the path from here on.
    if (fd < 0 || !write_all(fd, p.pdf.data(), p.pdf.size())) {
        if (fd >= 0) {
            close(fd);
            unlink(pattern.c_str());
        }
        state().report = "Can't make the print file";
        return;
    }
    close(fd);
    std::string lp = find_on_path("lp");
    // Stays failed when lp is not installed, and so leads to the last of the three reports.
    HelperResult result = HelperResult::failed;
    if (!lp.empty()) {
        result = run_helper(lp, {"lp", "-d", p.device, "-t", p.title, "--", pattern}, "", nullptr,
                            state().time_limit);
    }
    // lp is given the file's name, not its contents, so the file has to exist until run_helper
    // returns.
    unlink(pattern.c_str());
    if (result == HelperResult::ok) {
        state().report = "Sent \"" + p.title + "\" to the printer \"" + p.device + "\"";
    } else if (result == HelperResult::timed_out) {
        state().report = "The print service did not answer; nothing was printed";
    } else {
        state().report = "The printer \"" + p.device + "\" did not take the document";
    }
}

// The paper the system is set up for, as the paper library's users know it: PAPERSIZE, else
// the file PAPERCONF names, else /etc/papersize; Letter when none says.
short system_paper() {
    std::string word;
    if (const char *size = std::getenv("PAPERSIZE"); size != nullptr && *size != '\0') {
        word = size;
    } else {
        const char *file = std::getenv("PAPERCONF");
        std::ifstream in(file != nullptr && *file != '\0' ? file : "/etc/papersize");
        in >> word;
    }
    // Case is ignored, so "A4" and "a4" are the same. A size not tested below, such as "a3", falls
    // through to Letter.
    std::transform(word.begin(), word.end(), word.begin(), ::tolower);
    if (word == "a4") {
        return DMPAPER_A4;
    }
    if (word == "a5") {
        return DMPAPER_A5;
    }
    if (word == "legal") {
        return DMPAPER_LEGAL;
    }
    return DMPAPER_LETTER;
}

// The print service's defaults for a printer's paper.
DEVMODE printer_defaults(const std::string &printer) {
    DEVMODE mode{};
    std::snprintf(mode.dmDeviceName, sizeof mode.dmDeviceName, "%s", printer.c_str());
    // Only orientation and paper size are marked as set, so paper_points goes by the size code and
    // ignores the length and width.
    mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
    mode.dmOrientation = DMORIENT_PORTRAIT;
    mode.dmPaperSize = system_paper();
    // The PDF printer is unknown to the print service, so there are no options to ask for.
    if (printer == PDF_PRINTER) {
        return mode;
    }
    // Not looked at afterwards: without an answer the option list is empty and the system's paper
    // stays.
    bool answered = true;
    std::istringstream options(run_quietly({"lpoptions", "-p", printer}, answered));
    std::string option;
    while (options >> option) {
        // Options come as name=value words. "media=iso_a4_210x297mm" yields "iso_a4_210x297mm", in
        // which "a4" is found. A word without '=' is taken whole, since npos + 1 is 0, and matches
        // neither prefix.
        std::string value = option.substr(option.find('=') + 1);
        std::transform(value.begin(), value.end(), value.begin(), ::tolower);
        if (option.rfind("media=", 0) == 0) {
            if (value.find("legal") != std::string::npos) {
                mode.dmPaperSize = DMPAPER_LEGAL;
            } else if (value.find("letter") != std::string::npos) {
                mode.dmPaperSize = DMPAPER_LETTER;
            } else if (value.find("a4") != std::string::npos) {
                mode.dmPaperSize = DMPAPER_A4;
            } else if (value.find("a5") != std::string::npos) {
                mode.dmPaperSize = DMPAPER_A5;
            }
        } else if (option.rfind("orientation-requested=", 0) == 0) {
            // Only 4 selects landscape; every other value means portrait.
            mode.dmOrientation = value == "4" ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        }
    }
    return mode;
}

// The driver function a program reaches through GetProcAddress. With DM_IN_BUFFER and a record
// given it hands that record back, otherwise the printer's defaults; other mode bits are not read
// and no dialog opens.
int ext_device_mode(HWND, HINSTANCE, DEVMODE *out, const char *device, const char *,
                    const DEVMODE *in, const char *, int mode) {
    if (out == nullptr || device == nullptr) {
        return -1;
    }
    *out = (mode & DM_IN_BUFFER) && in != nullptr ? *in : printer_defaults(device);
    return 1;
}

// The handle LoadLibrary gives for the driver. No library is loaded: GetProcAddress merely
// compares the value.
HINSTANCE driver_token() {
    return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x51));
}

// A program that joins GetSystemDirectory, the driver's name and ".DRV" arrives at this path, the
// one path LoadLibrary accepts, in any case.
std::string driver_path() {
    return std::string(SYSTEM_FOLDER) + "/" + PRINTER_DRIVER + ".DRV";
}

}  // namespace

HDC CreateDC(const char *driver, const char *device, const char *output, const DEVMODE *devmode) {
    // The driver's name is compared without case. Whether the printer exists is not checked here;
    // the print service finds that out when EndDoc delivers.
    if (driver == nullptr || device == nullptr || strcasecmp(driver, PRINTER_DRIVER) != 0 ||
        device[0] == '\0') {
        return nullptr;
    }
    PrinterState &s = state();
    std::uintptr_t id = s.next++;
    Printer &p = s.printers[id];
    p.device = device;
    p.output = output != nullptr ? output : "";
    // Without a device mode this may run lpoptions, and so wait as long as the time limit allows.
    p.mode = devmode != nullptr ? *devmode : printer_defaults(device);
    return reinterpret_cast<HDC>(id);
}

BOOL DeleteDC(HDC dc) {
    Printer *p = printer_of(dc);
    if (p == nullptr) {
        return FALSE;
    }
    // Must come before the erase: finishing the surface still calls collect with this record's
    // address. A document not yet ended is dropped with it.
    close_surface(*p);
    state().printers.erase(reinterpret_cast<std::uintptr_t>(dc));
    return TRUE;
}

int StartDoc(HDC dc, const DOCINFO *info) {
    state().report.clear();
    Printer *p = printer_of(dc);
    // A handle holds one document at a time, so a second StartDoc before EndDoc is refused.
    if (p == nullptr || p->surface != nullptr) {
        return -1;
    }
    // On failure the library's loader leaves its reason in the report.
    if (!cairo_lib_load(state().report)) {
        return -1;
    }
    p->title = info != nullptr && info->lpszDocName != nullptr ? info->lpszDocName : "document";
    p->pdf.clear();
    p->pages = 0;
    double width = 0;
    double height = 0;
    paper_points(p->mode, width, height);
    // p is handed to collect as its closure, so the record must outlive the surface.
    p->surface = cairo_fn.pdf_surface_create_for_stream(collect, p, width, height);
    p->cr = cairo_fn.create(p->surface);
    if (cairo_fn.status(p->cr) != CAIRO_STATUS_SUCCESS) {
        close_surface(*p);
        return -1;
    }
    cairo_fn.pdf_surface_set_metadata(p->surface, CAIRO_PDF_METADATA_TITLE, p->title.c_str());
    // A printer cannot print up to the paper's edges: the page the program draws on (the paper
    // at 300 units an inch) is printed shrunk into the paper less the printable border on each
    // side, with room below for the lines the pagination may start just above the paper's end.
    double page_width = width / 72.0 * UNITS_PER_INCH;
    double page_height = height / 72.0 * UNITS_PER_INCH + 2 * LINE_HEIGHT;
    double inside_width = width - 2 * PRINTABLE_BORDER;
    double inside_height = height - 2 * PRINTABLE_BORDER;
    // The smaller ratio keeps the proportions. For Letter the page is 2550 by 3400 units and the
    // room 576 by 756 points: 576 / 2550 = 0.2259 and 756 / 3400 = 0.2224, so the height decides.
    double scale = std::min(inside_width / page_width, inside_height / page_height);
    // Moved before scaling, so the border is measured in points; the other way round, 18 would
    // shrink to about 4 points.
    cairo_fn.translate(p->cr, PRINTABLE_BORDER, PRINTABLE_BORDER);
    cairo_fn.scale(p->cr, scale, scale);
    cairo_fn.select_font_face(p->cr, PAGE_FACE, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    // Made anew for each document, because EndDoc shuts fontconfig down.
    p->fonts = std::make_unique<FontFallback>();
    // The size is in page units, after the scale: on Letter 50 units come out as about 11 points.
    cairo_fn.set_font_size(p->cr, LINE_HEIGHT);
    cairo_fn.set_source_rgb(p->cr, 0, 0, 0);
    return 1;
}

int StartPage(HDC dc) {
    Printer *p = printer_of(dc);
    if (p == nullptr || p->cr == nullptr) {
        return -1;
    }
    // Draws nothing; the mark tells EndDoc that a page may still be open.
    p->in_page = true;
    return 1;
}

int EndPage(HDC dc) {
    Printer *p = printer_of(dc);
    if (p == nullptr || p->cr == nullptr) {
        return -1;
    }
    // Puts the page out even if it is blank; only the automatic call in EndDoc leaves an empty
    // page out.
    cairo_fn.show_page(p->cr);
    p->in_page = p->drawn = false;
    p->pages++;
    return 1;
}

int EndDoc(HDC dc) {
    Printer *p = printer_of(dc);
    if (p == nullptr || p->cr == nullptr) {
        return -1;
    }
    if (p->in_page && p->drawn) {
        EndPage(dc);  // a page begun but left empty is not printed
    }
    // Completes the PDF, so it has to come before either delivery.
    close_surface(*p);
    // The patterns have to be given back while fontconfig is still running, before the shutdown
    // below.
    p->fonts.reset();
    // The font caches go with the document: nothing of cairo or fontconfig outlives a print.
    cairo_fn.debug_reset_static_data();
    // Comes after cairo's own reset, which lets go of the font data cairo still holds from
    // fontconfig.
    cairo_fn.font_config_fini();
    if (p->device == PDF_PRINTER) {
        deliver_to_file(*p);
    } else {
        deliver_to_service(*p);
    }
    // Tells that the document was ended; whether it was delivered is in printer_last_report.
    return 1;
}

// Refers to the live text, which the next StartDoc clears and printer_names may replace, so a
// caller that needs it longer has to copy it.
const std::string &printer_last_report() {
    return state().report;
}

// Lets a caller that has just a handle tell a printer from a window before choosing how to draw.
bool printer_dc(HDC dc) {
    return printer_of(dc) != nullptr;
}

BOOL printer_text_out(HDC dc, int x, int y, const char *text, int length) {
    Printer *p = printer_of(dc);
    // Null text is accepted only with length 0.
    if (p == nullptr || p->cr == nullptr || (text == nullptr && length > 0)) {
        return FALSE;
    }
    // The text's UTF-8 (a stray byte as its code page 1252 character) in runs of one face: a
    // character the page's face lacks is drawn in a face that has it.
    cairo_fn.move_to(p->cr, x, y + BASELINE);
    std::string run;
    std::string run_family;
    auto show_run = [p, &run, &run_family]() {
        if (run.empty()) {
            return;
        }
        cairo_fn.select_font_face(p->cr, run_family.empty() ? PAGE_FACE : run_family.c_str(),
                                  CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        // Cairo moves its current point to the end of the text it shows, so the next run follows
        // on and one move_to serves the whole string.
        cairo_fn.show_text(p->cr, run.c_str());
        run.clear();
    };
    for (const CellCharacter &cell : text_to_cells(std::string_view(text, length))) {
        if (cell.code == 0) {
            continue;  // the right half of a wide character
        }
        const std::string &family =
            p->fonts != nullptr ? p->fonts->family_for(cell.code) : std::string();
        // A change of face ends the run. If the page's face lacks the middle one of three
        // characters, they go out as three runs: page face, found face, page face.
        if (family != run_family) {
            show_run();
            run_family = family;
        }
        // Control characters have no shape to draw: a tab, code 9, prints as '?'.
        if (cell.code < 0x20) {
            run += '?';
        } else {
            append_cell(run, cell);
        }
    }
    show_run();
    if (!run_family.empty()) {
        cairo_fn.select_font_face(p->cr, PAGE_FACE, CAIRO_FONT_SLANT_NORMAL,
                                  CAIRO_FONT_WEIGHT_NORMAL);
    }
    p->drawn = true;
    return TRUE;
}

BOOL printer_text_metrics(HDC dc, TEXTMETRIC *metrics) {
    if (printer_of(dc) == nullptr || metrics == nullptr) {
        return FALSE;
    }
    *metrics = TEXTMETRIC{};
    // Fixed numbers in page units, so they can be asked before StartDoc. A Letter page of 2550 by
    // 3300 units holds 2550 / 30 = 85 columns and 3300 / 50 = 66 lines.
    metrics->tmHeight = LINE_HEIGHT;
    metrics->tmAscent = ASCENT;
    metrics->tmDescent = LINE_HEIGHT - ASCENT;
    metrics->tmExternalLeading = 0;
    metrics->tmAveCharWidth = FACE_WIDTH;
    metrics->tmMaxCharWidth = FACE_WIDTH;
    metrics->tmWeight = FW_NORMAL;
    metrics->tmLastChar = 255;
    metrics->tmDefaultChar = '?';
    metrics->tmBreakChar = ' ';
    return TRUE;
}

UINT GetSystemDirectory(char *buffer, UINT size) {
    // snprintf cuts the path to the buffer, while the result is the full length; a result of size
    // or more tells the caller that it did not fit.
    std::snprintf(buffer, size, "%s", SYSTEM_FOLDER);
    return static_cast<UINT>(std::strlen(SYSTEM_FOLDER));
}

HINSTANCE LoadLibrary(const char *path) {
    return path != nullptr && strcasecmp(path, driver_path().c_str()) == 0 ? driver_token()
                                                                           : nullptr;
}

FARPROC GetProcAddress(HINSTANCE library, const char *name) {
    // The one function offered is ExtDeviceMode, its name matched with case.
    if (library != driver_token() || name == nullptr || std::strcmp(name, "ExtDeviceMode") != 0) {
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(&ext_device_mode);
}

void FreeLibrary(HINSTANCE) {}

// The PDF printer comes first and is listed even without a print service. A service printer of the
// same name is left out, because that name means printing to a file.
std::vector<std::string> printer_names() {
    std::vector<std::string> names{PDF_PRINTER};
    bool answered = true;
    std::istringstream lines(run_quietly({"lpstat", "-e"}, answered));
    if (!answered) {
        state().report = "The print service did not answer";
    }
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line != PDF_PRINTER) {
            names.push_back(line);
        }
    }
    return names;
}

std::string default_printer_name() {
    bool answered = true;
    std::string answer = run_quietly({"lpstat", "-d"}, answered);
    // "system default destination: office" has its colon before the blank, so the name starts two
    // characters on: "office". Any other answer, also an empty one, means the PDF printer.
    std::size_t colon = answer.find(": ");
    if (answer.rfind("system default destination", 0) != 0 || colon == std::string::npos) {
        return PDF_PRINTER;
    }
    std::string name = answer.substr(colon + 2);
    // Cuts the line end. If nothing but blanks is left, npos + 1 is 0 and the whole name goes,
    // which again gives the PDF printer.
    name.erase(name.find_last_not_of(" \r\n") + 1);
    return name.empty() ? PDF_PRINTER : name;
}

int GetProfileString(const char *section, const char *key, const char *default_value, char *buffer,
                     int size) {
    std::string value = default_value != nullptr ? default_value : "";
    if (section != nullptr && key != nullptr && strcasecmp(section, "windows") == 0 &&
        strcasecmp(key, "device") == 0) {
        std::string printer = default_printer_name();
        // The value has three parts, printer, driver and port, separated by commas. For a service
        // printer the port repeats its name; for the PDF printer it is "FILE:".
        value = printer + "," + PRINTER_DRIVER + "," + (printer == PDF_PRINTER ? "FILE:" : printer);
    }
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", value.c_str());
    // The result is the length stored, without the final zero: a 14-character value in a buffer of
    // 10 gives 9. size has to be at least 1.
    return static_cast<int>(
        std::min<std::size_t>(value.size(), static_cast<std::size_t>(size - 1)));
}

// Builds one block holding the DEVNAMES header and then driver, printer and port as
// zero-terminated strings; the 3 in the size is for their zeros. The caller owns the block, and
// null means there was no memory.
HGLOBAL make_devnames(const std::string &printer) {
    std::string port = printer == PDF_PRINTER ? "FILE:" : printer;
    std::size_t size =
        sizeof(DEVNAMES) + std::strlen(PRINTER_DRIVER) + printer.size() + port.size() + 3;
    HGLOBAL block = GlobalAlloc(GHND, size);
    char *bytes = block != nullptr ? static_cast<char *>(GlobalLock(block)) : nullptr;
    if (bytes == nullptr) {
        return nullptr;
    }
    DEVNAMES names{};
    std::size_t at = sizeof(DEVNAMES);
    // Appends a string with its zero and returns where it began, counted from the start of the
    // block, as DEVNAMES wants it.
    auto put = [&](const std::string &text) {
        std::memcpy(bytes + at, text.c_str(), text.size() + 1);
        WORD offset = static_cast<WORD>(at);
        at += text.size() + 1;
        return offset;
    };
    names.wDriverOffset = put(PRINTER_DRIVER);
    names.wDeviceOffset = put(printer);
    names.wOutputOffset = put(port);
    // The header is written last, since its offsets are known only once the strings are placed.
    std::memcpy(bytes, &names, sizeof names);
    GlobalUnlock(block);
    return block;
}

HGLOBAL make_devmode(const std::string &printer) {
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODE));
    void *bytes = block != nullptr ? GlobalLock(block) : nullptr;
    if (bytes == nullptr) {
        return nullptr;
    }
    // May run lpoptions for a printer of the print service. The caller owns the block returned.
    DEVMODE mode = printer_defaults(printer);
    std::memcpy(bytes, &mode, sizeof mode);
    GlobalUnlock(block);
    return block;
}

namespace {

// The Printer Setup dialog: the printer list, the orientation and the paper size.
enum SetupControl {
    ID_PRINTERS = 1100,
    // The two radio buttons need neighbouring numbers, because CheckRadioButton clears the range
    // from the first to the last.
    ID_PORTRAIT = 1101,
    ID_LANDSCAPE = 1102,
    ID_PAPER = 1103,
};

struct PaperChoice {
    short code;
    const char *name;
};
// The order is that of the combo box rows: show_setup fills them from here, and the chosen row
// number is used as an index on OK.
constexpr PaperChoice PAPERS[] = {{DMPAPER_LETTER, "Letter 8 1/2 x 11 in"},
                                  {DMPAPER_LEGAL, "Legal 8 1/2 x 14 in"},
                                  {DMPAPER_A4, "A4 210 x 297 mm"},
                                  {DMPAPER_A5, "A5 148 x 210 mm"}};

// Lives in print_setup while the dialog is up, so Cancel simply discards what was chosen.
struct SetupState {
    std::vector<std::string> printers;  // as listed
    DEVMODE mode{};                     // the paper being chosen
    std::string chosen;                 // the printer chosen
};
// DialogBox is called without a parameter to carry the state, so the procedure finds it here. That
// allows one setup dialog at a time.
SetupState *setup_state = nullptr;  // of the dialog that is up

DialogTemplate setup_template() {
    DialogTemplate t = modal_dialog_template("Printer Setup", 240, 120);
    // WS_GROUP starts a group: Landscape has none and so belongs with Portrait. The list needs
    // LBS_NOTIFY to report a new choice, and it has no sort style, so its rows keep the order of
    // the printers vector.
    t.items = {
        {"STATIC", "Printer:", -1, 8, 4, 80, 8, SS_LEFT},
        {"LISTBOX", "", ID_PRINTERS, 8, 12, 140, 48,
         WS_TABSTOP | WS_GROUP | WS_VSCROLL | LBS_NOTIFY},
        {"BUTTON", "Orientation", -1, 156, 4, 76, 36, BS_GROUPBOX},
        {"BUTTON", "P&ortrait", ID_PORTRAIT, 160, 16, 68, 8,
         WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
        {"BUTTON", "&Landscape", ID_LANDSCAPE, 160, 28, 68, 8, BS_AUTORADIOBUTTON},
        {"STATIC", "Paper Size:", -1, 8, 68, 60, 8, SS_LEFT},
        {"COMBOBOX", "", ID_PAPER, 8, 76, 140, 48, WS_TABSTOP | WS_GROUP | CBS_DROPDOWNLIST},
        {"BUTTON", "OK", IDOK, 160, 64, 40, 12, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 160, 80, 40, 12, WS_TABSTOP | BS_PUSHBUTTON},
    };
    return t;
}

void show_setup(HWND dialog, SetupState &st) {
    // This runs again after each choice of a printer, so both lists are emptied before they are
    // filled.
    SendDlgItemMessage(dialog, ID_PRINTERS, LB_RESETCONTENT, 0, 0);
    int selected = 0;
    for (std::size_t i = 0; i < st.printers.size(); i++) {
        SendDlgItemMessage(dialog, ID_PRINTERS, LB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(st.printers[i].c_str()));
        if (st.printers[i] == st.chosen) {
            selected = static_cast<int>(i);
        }
    }
    SendDlgItemMessage(dialog, ID_PRINTERS, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    bool landscape = st.mode.dmOrientation == DMORIENT_LANDSCAPE;
    CheckRadioButton(dialog, ID_PORTRAIT, ID_LANDSCAPE, landscape ? ID_LANDSCAPE : ID_PORTRAIT);
    SendDlgItemMessage(dialog, ID_PAPER, CB_RESETCONTENT, 0, 0);
    // A paper that is not in PAPERS shows as row 0, Letter.
    int paper = 0;
    for (std::size_t i = 0; i < std::size(PAPERS); i++) {
        SendDlgItemMessage(dialog, ID_PAPER, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(PAPERS[i].name));
        if (PAPERS[i].code == st.mode.dmPaperSize) {
            paper = static_cast<int>(i);
        }
    }
    SendDlgItemMessage(dialog, ID_PAPER, CB_SETCURSEL, static_cast<WPARAM>(paper), 0);
}

BOOL SETUPDIALOGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    SetupState &st = *setup_state;
    switch (message) {
    case WM_INITDIALOG:
        show_setup(dialog, st);
        SetFocus(GetDlgItem(dialog, ID_PRINTERS));
        return FALSE;  // the focus is set
    case WM_COMMAND:
        // A choice in the list loads that printer's own defaults and fills the dialog again, so an
        // orientation or paper picked before it is replaced.
        if (LOWORD(wparam) == ID_PRINTERS && HIWORD(wparam) == LBN_SELCHANGE) {
            LRESULT index = SendDlgItemMessage(dialog, ID_PRINTERS, LB_GETCURSEL, 0, 0);
            // The list answers with a negative number when nothing is selected.
            if (index >= 0 && static_cast<std::size_t>(index) < st.printers.size()) {
                st.chosen = st.printers[static_cast<std::size_t>(index)];
                st.mode = printer_defaults(st.chosen);  // its own paper, as the service has it
                show_setup(dialog, st);
            }
            return TRUE;
        }
        if (LOWORD(wparam) == IDOK) {
            // Orientation and paper are read from the controls only here, on OK.
            st.mode.dmOrientation =
                IsDlgButtonChecked(dialog, ID_LANDSCAPE) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
            LRESULT paper = SendDlgItemMessage(dialog, ID_PAPER, CB_GETCURSEL, 0, 0);
            if (paper >= 0 && static_cast<std::size_t>(paper) < std::size(PAPERS)) {
                st.mode.dmPaperSize = PAPERS[paper].code;
            }
            // Leaves just these two marked, so a custom length and width from the caller's record
            // no longer count in paper_points.
            st.mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// The device name in a DEVNAMES block.
std::string device_of(HGLOBAL names) {
    const char *bytes = names != nullptr ? static_cast<const char *>(GlobalLock(names)) : nullptr;
    if (bytes == nullptr) {
        return PDF_PRINTER;
    }
    DEVNAMES offsets{};
    std::memcpy(&offsets, bytes, sizeof offsets);
    // The offset counts from the start of the block. The name is copied before the block is
    // unlocked.
    std::string device = bytes + offsets.wDeviceOffset;
    GlobalUnlock(names);
    return device;
}

bool print_setup(PRINTDLG *dialog) {
    SetupState st;
    st.printers = printer_names();
    st.chosen = device_of(dialog->hDevNames);
    const DEVMODE *mode = dialog->hDevMode != nullptr
                              ? static_cast<const DEVMODE *>(GlobalLock(dialog->hDevMode))
                              : nullptr;
    // Works on a copy, so the caller's block stays as it was whatever is picked in the dialog.
    st.mode = mode != nullptr ? *mode : printer_defaults(st.chosen);
    if (mode != nullptr) {
        GlobalUnlock(dialog->hDevMode);
    }
    register_dialog_template("PrintSetupDialog", setup_template());
    // Has to be set before DialogBox, whose WM_INITDIALOG already uses it, and is cleared
    // afterwards because st ends with this function.
    setup_state = &st;
    int answer = DialogBox(nullptr, "PrintSetupDialog", dialog->hwndOwner, SETUPDIALOGPROC);
    setup_state = nullptr;
    if (answer != IDOK) {
        return false;
    }
    HGLOBAL names = make_devnames(st.chosen);
    HGLOBAL block = GlobalAlloc(GHND, sizeof(DEVMODE));
    void *bytes = block != nullptr ? GlobalLock(block) : nullptr;
    if (names == nullptr || bytes == nullptr) {
        return false;
    }
    // The record may have come from the caller with another printer's name in it, so the chosen
    // one is written over it.
    std::snprintf(st.mode.dmDeviceName, sizeof st.mode.dmDeviceName, "%s", st.chosen.c_str());
    std::memcpy(bytes, &st.mode, sizeof st.mode);
    GlobalUnlock(block);
    // The handles are replaced only once both blocks exist, so on Cancel or a lack of memory the
    // caller keeps its own.
    dialog->hDevNames = names;
    dialog->hDevMode = block;
    return true;
}

}  // namespace

BOOL PrintDlg(PRINTDLG *dialog) {
    if (dialog == nullptr) {
        return FALSE;
    }
    // With this flag the default printer's blocks are filled in and no dialog appears.
    if (dialog->Flags & PD_RETURNDEFAULT) {
        std::string printer = default_printer_name();
        dialog->hDevNames = make_devnames(printer);
        dialog->hDevMode = make_devmode(printer);
        return dialog->hDevNames != nullptr ? TRUE : FALSE;
    }
    return print_setup(dialog) ? TRUE : FALSE;
}

void printer_set_output_folder(const std::string &folder) {
    // An empty folder brings back the choice by environment in documents_folder.
    state().output_folder = folder;
}

void printer_set_time_limit(int milliseconds) {
    state().time_limit = milliseconds;
}

void printer_reset() {
    // The surfaces are closed first: a Printer does not release its cairo pointers by itself, and
    // finishing one still writes into its record.
    for (auto &entry : state().printers) {
        close_surface(entry.second);
    }
    // Also puts back the output folder, the time limit, the report and the handle count.
    state() = PrinterState{};
}

}  // namespace quill
