/*
 * Runs the file open and save dialogs on a headless desktop over a small temporary folder. Keys
 * and screen dumps are queued before run() is called, because it returns when the dialog has
 * closed; the dialog then takes them in that order. The chosen path and title come back in the
 * fixture's buffers and the dumps in screens. A table test checks the pattern matching without a
 * dialog.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/commdlg.h"
#include "platform/headless.h"
#include "support/fixture.h"
#include "support/headless_keys.h"

namespace quill {
namespace {

namespace fs = std::filesystem;

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        windows_reset();
        auto made = std::make_unique<HeadlessBackend>(80, 25);
        // Taken before the move, which leaves made empty; the tests queue input through this
        // pointer.
        desktop = made.get();
        desktop_install(std::move(made));
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        // Choosing a file makes its folder the current one, so the starting folder is kept for
        // TearDown to go back to.
        home = here;
        for (const char *name : {"a.c", "b.h", ".hidden.c", "sub/inner.c"}) {
            // The parent of a plain name is empty, which gives the temporary folder itself;
            // "sub/inner.c" is the name that adds a folder.
            fs::create_directories(fs::path(dir.path()) / fs::path(name).parent_path());
            std::ofstream(fs::path(dir.path()) / name) << "x\n";
        }
    }
    void TearDown() override {
        windows_reset();
        ASSERT_EQ(chdir(home.c_str()), 0);
    }
    void keys(const char *text) { test::push_keys(*desktop, text); }
    // Runs the dialog, writing what the screen shows at each "dump" step into screens.
    BOOL run(bool saving, const char *proposed = "") {
        desktop->set_dump_writer([this](const std::string &s) { screens.push_back(s); });
        std::snprintf(file, sizeof file, "%s", proposed);
        title[0] = '\0';
        OPENFILENAME request;
        // Label and pattern alternate, each ended by a NUL; the literal's own NUL after the last
        // one makes the double NUL that ends the list.
        request.lpstrFilter = "All files (*.*)\0*.*\0C sources (*.c)\0*.c\0";
        // Goes in as the proposed name and comes out as the full path.
        request.lpstrFile = file;
        request.nMaxFile = sizeof file;
        request.lpstrFileTitle = title;
        request.nMaxFileTitle = sizeof title;
        request.lpstrInitialDir = initial.c_str();
        request.Flags = OFN_OVERWRITEPROMPT;
        return saving ? GetSaveFileName(&request) : GetOpenFileName(&request);
    }
    HeadlessBackend *desktop = nullptr;
    test::TempDir dir;
    std::string home;
    // Must stay declared after dir, which is initialised first and supplies the path.
    std::string initial = dir.path();
    std::vector<std::string> screens;
    char file[256] = {};
    char title[256] = {};
};

TEST_F(FileDialogTest, PatternsFilterAndFoldersAreEntered) {
    keys("*.c<Enter>");
    desktop->push_dump(false);
    keys(".*<Enter>");
    desktop->push_dump(false);
    keys("sub<Enter>inner.c<Enter>");
    ASSERT_TRUE(run(false));
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_NE(screens[0].find("a.c"), std::string::npos) << screens[0];
    EXPECT_EQ(screens[0].find("b.h"), std::string::npos) << screens[0];
    EXPECT_EQ(screens[0].find(".hidden.c"), std::string::npos) << screens[0];
    // Folders are listed whatever the pattern: "sub" does not match *.c.
    EXPECT_NE(screens[0].find("[sub]"), std::string::npos) << screens[0];
    EXPECT_NE(screens[1].find(".hidden.c"), std::string::npos) << screens[1];
    EXPECT_EQ(std::string(file), (fs::path(dir.path()) / "sub" / "inner.c").string());
    EXPECT_STREQ(title, "inner.c");
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(std::string(here), (fs::path(dir.path()) / "sub").string());  // made current
}

TEST_F(FileDialogTest, CancelChoosesNothing) {
    keys("a.c<Esc>");
    EXPECT_FALSE(run(false));
}

TEST_F(FileDialogTest, SaveAsAsksBeforeReplacing) {
    keys("<Enter>");  // the proposed name exists
    desktop->push_dump(false);
    keys("n");  // No: the dialog stays
    // No file of this name exists, so no second question comes up and the one dump stays the only
    // one.
    keys("new.txt<Enter>");
    ASSERT_TRUE(run(true, "a.c"));
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_NE(screens[0].find("already exists"), std::string::npos) << screens[0];
    EXPECT_STREQ(title, "new.txt");
    keys("<Enter>y");  // Yes replaces
    ASSERT_TRUE(run(true, "a.c"));
    EXPECT_STREQ(title, "a.c");
}

TEST(FileDialogMatch, DotFilesOnlyForADotPattern) {
    struct Case {
        const char *name;
        const char *patterns;
        bool shown;
    };
    // "*.*" takes names without a dot too, a blank after a semicolon is skipped, and an empty
    // pattern list matches nothing.
    const Case cases[] = {
        {"a.c", "*.*", true},      {"Makefile", "*.*", true}, {".profile", "*.*", false},
        {".profile", ".*", true},  {"a.c", "*.c;*.h", true},  {"a.h", "*.c; *.h", true},
        {"a.o", "*.c;*.h", false}, {"a.c", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(file_dialog_matches(c.name, c.patterns), c.shown) << c.name << " " << c.patterns;
}

}  // namespace
}  // namespace quill
