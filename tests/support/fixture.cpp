/*
 * Isolates tests that share one process and its global editor state. SetUp records the working
 * folder and calls restart, which resets the modules first and then points the temp files and
 * settings into dir. TearDown resets once more and changes back to the recorded folder.
 */
#include "support/fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "buffer/blk.h"
#include "buffer/chars.h"
#include "buffer/tmp.h"
#include "ex/cmd1.h"
#include "ex/cmd2.h"
#include "ex/ex.h"
#include "ex/lquill.h"
#include "ex/main.h"
#include "ex/opts.h"
#include "ex/optvar.h"
#include "ex/sysdos.h"
#include "ex/system.h"
#include "platform/clipboard.h"
#include "platform/globalmem.h"
#include "regex/lregexp.h"
#include "support/shell_reset.h"
#include "term/curses.h"
#include "term/pcwin.h"
#include "term/redraw.h"
#include "term/tio.h"
#include "visual/cut.h"
#include "visual/digraph.h"
#include "visual/input.h"
#include "visual/move3.h"
#include "visual/move5.h"
#include "visual/vcmd.h"
#include "visual/vi.h"

namespace quill::test {

void reset_editor() {
    install_test_shell();
    optvar_reset();
    opts_reset();
    lquill_reset();
    tio_reset();
    ex_reset();
    cmd1_reset();
    cmd2_reset();
    main_reset();
    sysdos_reset();
    system_reset();
    move3_reset();
    move5_reset();
    pcwin_reset();
    curses_reset();
    tmp_reset();
    chars_reset();
    lregexp_reset();
    digraph_reset();
    // Comes after digraph_reset, so the built-in set is loaded into the freshly reset module.
    load_builtin_digraphs();
    clipboard_reset();
    globalmem_reset();
    cut_reset();
    vcmd_reset();
    vi_reset();
    input_reset();
    redraw_reset();
}

TempDir::TempDir() {
    // A named string, because mkdtemp overwrites the six X's in place with the name it picked.
    std::string pattern = (std::filesystem::temp_directory_path() / "quill-test-XXXXXX").string();
    char *made = mkdtemp(pattern.data());
    if (made == nullptr) {
        std::abort();
    }
    path_ = made;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken the owner's rights off this folder, and its entries cannot be removed
    // without them. Errors go to ignored, so nothing here throws from the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void EditorTest::SetUp() {
    char here[4096];
    // On failure ASSERT_NE returns from SetUp, so restart does not run.
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    home_ = here;
    restart();
}

void EditorTest::restart() {
    reset_editor();
    std::snprintf(o_directory, sizeof o_directory, "%s", dir.path().c_str());
    use_test_settings(dir.file("config"));  // never the user's own settings
}

void EditorTest::TearDown() {
    reset_editor();
    // Runs before the fixture's members are destroyed, so the process has left dir by the time it
    // is deleted.
    ASSERT_EQ(chdir(home_.c_str()), 0);
}

}  // namespace quill::test
