// Printing: printer device contexts that draw pages into a PDF document, the printers of the
// system's print service (and the "PDF file" printer that always exists), our printer driver with
// its device-mode record, and the Windows profile entry that names the default printer.
//
// A printer device context measures in device units of 300 per inch and draws with the printer's
// own font, a fixed-pitch 12-point face (50 units a line). At EndDoc the document goes to its
// printer: "PDF file" writes it into the documents folder under the document's name (never over
// an existing file); any other printer gets it as a print job through the print service's lp
// program, run without a shell and under a time limit. Knows nothing of the editor.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/globalmem.h"
#include "platform/wintypes.h"

namespace quill {

constexpr int CCHDEVICENAME = 32;

// The device-mode record of our printer driver.
struct DEVMODE {
    char dmDeviceName[CCHDEVICENAME];  // the printer, NUL-terminated
    DWORD dmFields;                    // which of the fields below hold a value (DM_*)
    short dmOrientation;               // DMORIENT_PORTRAIT or DMORIENT_LANDSCAPE
    short dmPaperSize;                 // DMPAPER_* code
    short dmPaperLength;               // tenths of a millimetre, when DM_PAPERLENGTH
    short dmPaperWidth;                // tenths of a millimetre, when DM_PAPERWIDTH
};

constexpr DWORD DM_ORIENTATION = 0x0001;
constexpr DWORD DM_PAPERSIZE = 0x0002;
constexpr DWORD DM_PAPERLENGTH = 0x0004;
constexpr DWORD DM_PAPERWIDTH = 0x0008;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_LETTERSMALL = 2;
constexpr short DMPAPER_TABLOID = 3;
constexpr short DMPAPER_LEDGER = 4;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_A5 = 11;

// ExtDeviceMode's modes.
constexpr int DM_OUT_BUFFER = 2;
constexpr int DM_IN_BUFFER = 8;

// The printer names of a PrintDlg result: offsets (in bytes) of three NUL-terminated strings
// that follow the record in the same memory block.
struct DEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};

struct DOCINFO {
    int cbSize;
    const char *lpszDocName;  // the title of the job; also names the PDF file
    const char *lpszOutput;   // the port; null for the printer's own
};

// Creates a device context for the printer device of the driver, printing to output, with the
// paper of devmode (null: the printer's defaults). Null for an unknown driver or printer.
HDC CreateDC(const char *driver, const char *device, const char *output, const DEVMODE *devmode);
BOOL DeleteDC(HDC dc);  // a document still open is dropped
// Pre: dc was made by CreateDC. Return a positive value on success, 0 or less on failure.
int StartDoc(HDC dc, const DOCINFO *info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);  // the document goes to its printer

// What happened to the last document ended with EndDoc: where it went, or why it did not.
const std::string &printer_last_report();

// Printer device contexts in the drawing calls (the GDI asks when a handle is not a window's).
bool printer_dc(HDC dc);
BOOL printer_text_out(HDC dc, int x, int y, const char *text, int length);
BOOL printer_text_metrics(HDC dc, TEXTMETRIC *metrics);

// Our printer driver, loaded by path as a library of the system folder.
using EXTDEVICEMODE = int (*)(HWND owner, HINSTANCE driver, DEVMODE *out, const char *device,
                              const char *port, const DEVMODE *in, const char *profile, int mode);
constexpr const char *PRINTER_DRIVER = "QUILLPRN";  // the driver of every printer
UINT GetSystemDirectory(char *buffer, UINT size);   // where the driver "lives"
HINSTANCE LoadLibrary(const char *path);            // null (not a handle) when there is none
FARPROC GetProcAddress(HINSTANCE library, const char *name);
void FreeLibrary(HINSTANCE library);

// The Windows profile: section "windows", key "device" gives "printer,driver,port" for the default
// printer. Other keys give default_value.
int GetProfileString(const char *section, const char *key, const char *default_value, char *buffer,
                     int size);

// The printers there are: "PDF file" first, then the print service's destinations.
std::vector<std::string> printer_names();
std::string default_printer_name();  // the service's default, else "PDF file"
constexpr const char *PDF_PRINTER = "PDF file";

// A DEVNAMES block (driver, device, port) and a DEVMODE block for a printer, as PrintDlg returns
// them; 0 when they cannot be made.
HGLOBAL make_devnames(const std::string &printer);
HGLOBAL make_devmode(const std::string &printer);

// The common printer dialog. PD_RETURNDEFAULT fills hDevNames and hDevMode with new blocks for
// the default printer and shows nothing; PD_PRINTSETUP shows the Printer Setup dialog over the
// blocks given and, when the user confirms, replaces them. FALSE when cancelled or failed.
struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;   // a DEVMODE block, or null
    HGLOBAL hDevNames;  // a DEVNAMES block, or null
    DWORD Flags;
};
constexpr DWORD PD_PRINTSETUP = 0x0040;
constexpr DWORD PD_RETURNDEFAULT = 0x0400;
BOOL PrintDlg(PRINTDLG *dialog);

// Test hooks: the folder PDF files go to ("" for the documents folder) and the time limit of the
// print service's programs in milliseconds.
void printer_set_output_folder(const std::string &folder);
void printer_set_time_limit(int milliseconds);
void printer_reset();

}  // namespace quill
