// Printing the text: pages and lines as the printer gets them (read back from the PDF that the
// "PDF file" printer writes), paper sizes through the printer driver, and jobs handed to the
// print service's lp program (a fake one on PATH here).
#include "win/winprint.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/tmp.h"
#include "ex/optvar.h"
#include "platform/printer.h"
#include "support/fixture.h"
#include "term/tio.h"

namespace quill::test {
namespace {

// A test loads a text with load_text, prints it with win_print_file and reads the result back from
// the PDF with the static helpers. The folder bin is the whole PATH, so print service programs are
// found there if fake_program put them there; out receives the PDF files.
class PrintTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        const char *path = std::getenv("PATH");
        // The value is copied because a later setenv may invalidate the pointer getenv gave.
        saved_path = path != nullptr ? path : "";
        mkdir(dir.file("bin").c_str(), 0700);
        mkdir(dir.file("out").c_str(), 0700);
        setenv("PATH", dir.file("bin").c_str(), 1);  // no print service unless a test adds one
        // The system's paper is Letter here, whatever the machine is set up for.
        for (const char *name : {"PAPERSIZE", "PAPERCONF"}) {
            const char *value = std::getenv(name);
            // An unset variable is saved as an empty string, and TearDown unsets those again. The
            // environment belongs to the whole process, so without this the paper of one test
            // would carry over into the next.
            saved_paper.emplace_back(name, value != nullptr ? value : "");
        }
        setenv("PAPERSIZE", "letter", 1);
        unsetenv("PAPERCONF");
        printer_set_output_folder(dir.file("out"));
        winprint_reset();
    }
    void TearDown() override {
        for (const auto &[name, value] : saved_paper) {
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        setenv("PATH", saved_path.c_str(), 1);
        printer_reset();
        winprint_reset();
        EditorTest::TearDown();
    }

    // Puts a shell script into bin under the name of a print service program. The script inherits
    // the test's PATH, where cp and sleep are not found, so its second line sets a usable one.
    // Calling this again with the same name replaces the script, which the paper size test relies
    // on.
    void fake_program(const std::string &name, const std::string &script) {
        std::string path = dir.file("bin/" + name);
        write_file(path, "#!/bin/sh\nPATH=/usr/bin:/bin\n" + script);
        chmod(path.c_str(), 0700);
    }

    // Returns what the command writes to its standard output. The exit status is dropped, so a
    // tool that is absent or fails shows as empty or short output. Callers give full paths,
    // because PATH leads to the test's own bin folder.
    static std::string run(const std::string &command) {
        std::string output;
        FILE *pipe = popen(command.c_str(), "r");
        char chunk[4096];
        std::size_t got;
        while (pipe != nullptr && (got = fread(chunk, 1, sizeof chunk, pipe)) > 0) {
            output.append(chunk, got);
        }
        if (pipe != nullptr) {
            pclose(pipe);
        }
        return output;
    }

    // Edits a new file called text holding bytes.
    void load_text(const std::string &bytes) {
        // A text from an earlier call in the same test has to be given up before its file is
        // rewritten and opened anew.
        if (tmpfd >= 0) {
            tmpabort(true);
        }
        write_file(dir.file("text"), bytes);
        tmpstart(dir.file("text").c_str());
    }

    // Gives -1 if pdfinfo reports no page count, as for a file that does not exist. The 6 skips
    // the word "Pages:", and atoi passes over the blanks before the number.
    static int pages(const std::string &pdf) {
        std::string info = run("/usr/bin/pdfinfo '" + pdf + "'");
        std::size_t at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
    }

    // The non-empty lines pdftotext finds on one page, in order.
    static std::vector<std::string> page_lines(const std::string &pdf, int page) {
        // The same number for -f and -l limits the output to one page. -layout keeps the spacing
        // between columns, which the tab test compares.
        std::string text = run("/usr/bin/pdftotext -layout -f " + std::to_string(page) + " -l " +
                               std::to_string(page) + " '" + pdf + "' -");
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            // The last line may lack its newline; end then becomes the text's size, and start =
            // end + 1 ends the loop.
            if (end == std::string::npos) {
                end = text.size();
            }
            std::string line = text.substr(start, end - start);
            // pdftotext closes a page with a form feed, which would otherwise count as one more
            // line. Blanks at the front stay, blanks at the end go.
            while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) {
                line.pop_back();
            }
            while (!line.empty() && line.front() == '\f') {
                line.erase(0, 1);
            }
            if (!line.empty()) {
                lines.push_back(line);
            }
            start = end + 1;
        }
        return lines;
    }

    // The numbers in the text show where a page broke: its first and last lines tell which part of
    // the text it holds.
    static std::string numbered_lines(int count) {
        std::string text;
        for (int i = 1; i <= count; i++) {
            text += "line " + std::to_string(i) + "\n";
        }
        return text;
    }

    // Every word's box on the pages (points from the top-left corner) and each page's size.
    struct Box {
        int page;
        double left, top, right, bottom;
        std::string word;
    };
    // Walks through the tags of pdftotext's -bbox output in order: a page tag raises the page
    // number, and the word tags after it belong to that page. width and height are overwritten at
    // each page, so they end up with the last page's size, and they stay as they were if there is
    // no page.
    static std::vector<Box> word_boxes(const std::string &pdf, double *width, double *height) {
        std::string html = run("/usr/bin/pdftotext -bbox '" + pdf + "' -");
        std::vector<Box> boxes;
        int page = 0;
        // Finds name=" from the given tag on and reads the number behind it; the 2 skips the
        // equals sign and the quote. An attribute that is not found gives -1.
        auto number = [&html](std::size_t from, const char *name) {
            std::size_t at = html.find(std::string(name) + "=\"", from);
            return at == std::string::npos ? -1.0
                                           : std::atof(html.c_str() + at + std::strlen(name) + 2);
        };
        for (std::size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
            if (html.compare(at, 6, "<page ") == 0) {
                ++page;
                *width = number(at, "width");
                *height = number(at, "height");
            } else if (html.compare(at, 6, "<word ") == 0) {
                // The word lies between the end of its opening tag and the next tag. It is taken
                // as it stands in the HTML, with characters such as & still in their escaped form.
                std::size_t text = html.find('>', at) + 1;
                boxes.push_back(Box{page, number(at, "xMin"), number(at, "yMin"),
                                    number(at, "xMax"), number(at, "yMax"),
                                    html.substr(text, html.find('<', text) - text)});
            }
        }
        return boxes;
    }

    std::string saved_path;
    std::vector<std::pair<std::string, std::string>> saved_paper;
};

TEST_F(PrintTest, LetterPaperOfTheDefaultPrinterHoldsSixtyFiveLinesOnTheFirstPage) {
    load_text(numbered_lines(100));
    win_print_file();
    std::string pdf = dir.file("out/text.pdf");
    // The last message is shown on failure, as it is where a failed print would give its reason.
    ASSERT_EQ(pages(pdf), 2) << msg_history().back();
    std::vector<std::string> first = page_lines(pdf, 1);
    std::vector<std::string> second = page_lines(pdf, 2);
    ASSERT_EQ(first.size(), 65u);
    EXPECT_EQ(first.front(), "line 1");
    EXPECT_EQ(first.back(), "line 65");
    // 100 lines less the 65 of the first page leave 35, so the second page is not full.
    ASSERT_EQ(second.size(), 35u);
    EXPECT_EQ(second.front(), "line 66");
    EXPECT_EQ(msg_history().back(), "Printed to \"" + pdf + "\"");
}

// No printer reaches the paper's edges: every character stays a quarter inch inside them, the
// last line of each page included, on the paper the system is set up for, while the pages still
// break where the pagination puts them.
TEST_F(PrintTest, TextStaysInsideThePrintableBorderOfEveryPaper) {
    struct Paper {
        const char *name;
        double width, height;
        std::size_t first_page_lines;
    };
    // Sizes are in points, 72 to the inch: Letter is 8.5 by 11 inches, so 612 by 792.
    const Paper papers[] = {
        {"letter", 612, 792, 65}, {"a4", 595.28, 841.89, 69}, {"legal", 612, 1008, 82}};
    for (const Paper &paper : papers) {
        setenv("PAPERSIZE", paper.name, 1);
        // 150 lines overfill the first page even on Legal, which takes 82, so the foot of a full
        // page is tested on all three papers. The 200 w's wrap at the full line width and test the
        // right edge.
        load_text(numbered_lines(150) + std::string(200, 'w') + "\n");
        win_print_file();
        std::string pdf = dir.file("out/text.pdf");
        EXPECT_EQ(page_lines(pdf, 1).size(), paper.first_page_lines) << paper.name;
        double width = 0, height = 0;
        std::vector<Box> boxes = word_boxes(pdf, &width, &height);
        ASSERT_FALSE(boxes.empty()) << paper.name;
        EXPECT_NEAR(width, paper.width, 1) << paper.name;
        EXPECT_NEAR(height, paper.height, 1) << paper.name;
        for (const Box &b : boxes) {
            // 18 points are a quarter of an inch.
            EXPECT_GE(b.left, 18) << paper.name << " page " << b.page << ": " << b.word;
            EXPECT_GE(b.top, 18) << paper.name << " page " << b.page << ": " << b.word;
            EXPECT_LE(b.right, width - 18) << paper.name << " page " << b.page << ": " << b.word;
            EXPECT_LE(b.bottom, height - 18) << paper.name << " page " << b.page << ": " << b.word;
        }
        // A print does not overwrite a file. If this one stayed, the next paper's pages would go
        // to another name and the checks would read the old PDF again.
        std::remove(pdf.c_str());
    }
}

// A printer chosen in Printer Setup has pages of 66 lines, then 67: they stay inside too.
TEST_F(PrintTest, PagesOfUnknownHeightStayInsideThePrintableBorder) {
    load_text(numbered_lines(140));
    print_devnames = make_devnames(PDF_PRINTER);
    print_devmode = make_devmode(PDF_PRINTER);
    win_print_file();
    std::string pdf = dir.file("out/text.pdf");
    double width = 0, height = 0;
    // The call runs once before the first pass through the loop, so height is already set when the
    // body uses it.
    for (const Box &b : word_boxes(pdf, &width, &height)) {
        EXPECT_GE(b.top, 18) << "page " << b.page << ": " << b.word;
        EXPECT_LE(b.bottom, height - 18) << "page " << b.page << ": " << b.word;
    }
}

TEST_F(PrintTest, AnEmptyTextSaysThereIsNothingToPrint) {
    load_text("");
    win_print_file();
    // back() on an empty history would be undefined, so the test stops here if no message came.
    ASSERT_FALSE(msg_history().empty());
    EXPECT_EQ(msg_history().back(), "Nothing to print");
    struct stat info;
    EXPECT_NE(stat(dir.file("out/text.pdf").c_str(), &info), 0);
}

// The printer chosen in Printer Setup, with the paper of its device mode.
void choose_printer(short paper) {
    print_devnames = make_devnames(PDF_PRINTER);
    print_devmode = make_devmode(PDF_PRINTER);
    // The device mode is a global memory handle, so it must be locked to reach the structure and
    // unlocked again after the change.
    auto *mode = static_cast<DEVMODE *>(GlobalLock(print_devmode));
    mode->dmPaperSize = paper;
    GlobalUnlock(print_devmode);
}

TEST_F(PrintTest, PaperWithoutAKnownHeightGetsSixtySixLinesThenSixtySeven) {
    load_text(numbered_lines(200));
    choose_printer(99);  // a paper the driver knows no size for
    win_print_file();
    std::string pdf = dir.file("out/text.pdf");
    ASSERT_EQ(pages(pdf), 3);
    EXPECT_EQ(page_lines(pdf, 1).front(), "line 1");
    EXPECT_EQ(page_lines(pdf, 2).front(), "line 67");
    EXPECT_EQ(page_lines(pdf, 3).front(), "line 134");
}

TEST_F(PrintTest, APrinterFromPrinterSetupKeepsEveryLineOnItsPaper) {
    load_text(numbered_lines(140));
    choose_printer(DMPAPER_LETTER);  // 66 lines would run past the foot of Letter paper
    win_print_file();
    std::string pdf = dir.file("out/text.pdf");
    ASSERT_EQ(pages(pdf), 3);
    EXPECT_EQ(page_lines(pdf, 1).size(), 65u);
    EXPECT_EQ(page_lines(pdf, 2).size(), 66u);
    // 65 and 66 lines make 131, which leaves 9 of the 140.
    EXPECT_EQ(page_lines(pdf, 3).size(), 9u);
}

TEST_F(PrintTest, LongLinesWrapAtEightyColumnsAndTabsAndControlsAreShown) {
    std::string long_line(200, 'x');
    // A different letter at each tenth column, a to t, makes the wrapped pieces differ, so a lost
    // or repeated column would show.
    for (int i = 0; i < 200; i += 10) {
        long_line[static_cast<std::size_t>(i)] = static_cast<char>('a' + i / 10);
    }
    // The expected blanks depend on the tab stops, so they are set here instead of relying on the
    // default.
    o_tabstop[0] = 8;
    load_text(long_line + "\nab\tc\n\x01z\n");
    win_print_file();
    std::vector<std::string> lines = page_lines(dir.file("out/text.pdf"), 1);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], long_line.substr(0, 80));
    EXPECT_EQ(lines[1], long_line.substr(80, 80));
    // 200 columns break into 80, 80 and 40.
    EXPECT_EQ(lines[2], long_line.substr(160));
    // ab ends at column 2 and the tab runs to column 8, which makes six blanks.
    EXPECT_EQ(lines[3], "ab      c");
    EXPECT_EQ(lines[4], "^Az");
}

// UTF-8 text prints as its characters; one the page's face lacks (the emoji here) is drawn in
// a face fontconfig finds for it.
TEST_F(PrintTest, Utf8TextPrintsItsCharactersWithFacesForTheOnesTheFaceLacks) {
    std::snprintf(o_encoding, sizeof o_encoding, "utf-8");  // the file loads as UTF-8
    load_text("caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x98\x80 end\n");
    ASSERT_TRUE(text_is_utf8());
    win_print_file();
    std::string pdf = dir.file("out/text.pdf");
    std::vector<std::string> lines = page_lines(pdf, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x98\x80 end");
    // pdffonts shows an embedded subset as a tag, a plus sign and the face's name, which is what
    // the checks below look for.
    std::string fonts = run("/usr/bin/pdffonts '" + pdf + "'");
    std::string page_face = run("/usr/bin/fc-match -f '%{family}' monospace");
    std::string emoji_face = run("/usr/bin/fc-match -f '%{family}' 'monospace:charset=1f600'");
    // If fontconfig names the page's own face or another Mono one for the emoji, there is no clear
    // second face to look for. The printed characters have been checked by then, so skipping gives
    // up the font names and nothing else.
    if (emoji_face.find("Mono") != std::string::npos || emoji_face == page_face) {
        GTEST_SKIP() << "this system has no second face with the emoji (" << emoji_face << ")";
    }
    // Brings a fontconfig name into the form used in the PDF: blanks go, so DejaVu Sans Mono
    // becomes DejaVuSansMono, and of several names separated by commas the first is kept.
    auto no_blanks = [](std::string name) {
        std::erase(name, ' ');
        return name.substr(0, name.find(','));
    };
    // The plus sign before and the blank after make the whole name match; DejaVuSans would not be
    // found inside DejaVuSansMono.
    EXPECT_NE(fonts.find("+" + no_blanks(page_face) + " "), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("+" + no_blanks(emoji_face) + " "), std::string::npos) << fonts;
}

TEST_F(PrintTest, AnEmptyTextPrintsNothingAndAPrintNeverOverwritesAFile) {
    load_text("");
    win_print_file();
    struct stat info;
    EXPECT_NE(stat(dir.file("out/text.pdf").c_str(), &info), 0);
    load_text("one\n");
    // The file already has the name the print would choose, so the job must go to text-1.pdf and
    // leave these bytes alone.
    write_file(dir.file("out/text.pdf"), "the user's own file");
    win_print_file();
    EXPECT_EQ(read_file(dir.file("out/text.pdf")), "the user's own file");
    EXPECT_EQ(pages(dir.file("out/text-1.pdf")), 1);
}

TEST_F(PrintTest, PaperSizesComeFromThePrinterDriver) {
    // Orientation 4 is landscape, so the height checked below is the shorter side.
    fake_program("lpoptions", "echo 'media=Letter orientation-requested=4 sides=one-sided'\n");
    get_devmode(PRINTER_DRIVER, "office", "office");
    EXPECT_EQ(print_page_height, 2532);  // landscape Letter
    EXPECT_EQ(print_page_width, 3277);
    // The new script gives no orientation, and the height becomes the long side. That also shows
    // that the driver asks lpoptions at each call and does not keep the first answer.
    fake_program("lpoptions", "echo 'media=Legal'\n");
    get_devmode(PRINTER_DRIVER, "office", "office");
    EXPECT_EQ(print_page_height, 4170);
    fake_program("lpoptions", "echo 'media=A4'\n");
    get_devmode(PRINTER_DRIVER, "office", "office");
    EXPECT_EQ(print_page_height, 3483);
    // 7 is no real paper's height, so finding it afterwards proves that the failed call left the
    // variable alone.
    print_page_height = 7;
    get_devmode("NOSUCHDRIVER", "office", "office");
    EXPECT_EQ(print_page_height, 7);  // a driver that cannot be loaded changes nothing
}

TEST_F(PrintTest, TheDefaultPrinterOfThePrintServiceGetsTheJobWithTheDocumentName) {
    // The script answers the two questions put to lpstat: -d for the default printer and -e for
    // the list of names.
    fake_program("lpstat", "case \"$1\" in -d) echo 'system default destination: office';;"
                           " -e) echo office; echo lab;; esac\n");
    // The job arrives as -d office -t text -- file, so the sixth argument is the PDF. The script
    // notes the arguments and copies the file to where the test can read it.
    fake_program("lp", "echo \"$@\" > '" + dir.file("lp-args") + "'\ncp \"$6\" '" +
                           dir.file("job.pdf") + "'\n");
    // The built-in PDF printer comes first, then the service's printers in the order lpstat lists
    // them.
    EXPECT_EQ(printer_names(), (std::vector<std::string>{"PDF file", "office", "lab"}));
    load_text(numbered_lines(3));
    win_print_file();
    std::string args = read_file(dir.file("lp-args"));
    // The comparison stops before the two dashes, since the path of the job's file behind them is
    // not fixed.
    EXPECT_EQ(args.substr(0, args.find(" --")), "-d office -t text");
    EXPECT_EQ(page_lines(dir.file("job.pdf"), 1).size(), 3u);
    EXPECT_EQ(msg_history().back(), "Sent \"text\" to the printer \"office\"");
}

TEST_F(PrintTest, APrintServiceThatDoesNotAnswerIsReportedAndTheEditorGoesOn) {
    fake_program("lpstat", "case \"$1\" in -d) echo 'system default destination: office';; esac\n");
    // The sleep has to outlast the time limit set below by a wide margin, or the job would count
    // as answered.
    fake_program("lp", "sleep 5\n");
    printer_set_time_limit(200);
    load_text("one\n");
    win_print_file();
    EXPECT_EQ(msg_history().back(), "The print service did not answer; nothing was printed");
}

}  // namespace
}  // namespace quill::test
