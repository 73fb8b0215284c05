// The whole suite runs the editor under the window shell.
#include "platform/profile.h"
#include "platform/windows.h"
#include "support/shell_reset.h"
#include "win/wcolor.h"
#include "win/winbar.h"
#include "win/winchque.h"
#include "win/winchr.h"
#include "win/windefer.h"
#include "win/winpaint.h"
#include "win/winpump.h"
#include "win/winqueue.h"
#include "win/winshell.h"
#include "win/wintop.h"
#include "win/wmenus.h"
#include "win/wqlset.h"
#include "win/wsearch.h"

namespace quill::test {

// Installs the shell, then puts the window modules back to their starting state one by one, so
// that what one test leaves behind does not reach the next.
void install_test_shell() {
    winshell_install();
    winpaint_reset();
    winpump_reset();
    wsearch_reset();
    wmenus_reset();
    windows_reset();
    profile_reset();
    wqlset_reset();
    winchque_reset();
    winqueue_reset();
    winbar_reset();
    winchr_reset();
    windefer_reset();
    wintop_reset();
    wcolor_reset();
}

// The folder is set before the reset, so that nothing kept from the earlier folder outlives the
// switch. install_test_shell resets the profile too, so choose the folder after it.
void use_test_settings(const std::string &folder) {
    profile_set_folder(folder);
    wqlset_reset();
}

}  // namespace quill::test
