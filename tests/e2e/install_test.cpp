// The program as a Linux system holds it: the manual page (rendered without warnings, naming every
// option of the table and every flag of --help), the layout `cmake --install` makes (the
// installed program finds its help text there), and the Debian package with that layout.
#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/session.h"
#include "ex/opts.h"
#include "support/fixture.h"

// Runs external tools as child processes and checks what they print or leave on disk. Each test
// goes through run, which returns the exit status and both output streams; has_program, page_text
// and help_flags are small queries built on it. The manual page tests compare rendered text with
// the option table and with the program's own help, while the installation tests build a tree in a
// temporary folder and pass its root to expect_layout. The fixtures' SetUp comes first and keeps a
// test body from running when the binary is not configured.
extern char **environ;

namespace quill::test {
namespace {

namespace fs = std::filesystem;

struct Ran {
    int status = -1;  // exit status, or -1 when the program could not be run
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs argv in folder with env added to this environment; its output goes through files, so
// neither stream can fill up and stall it.
Ran run(const std::vector<std::string> &argv, const std::vector<std::string> &env = {},
        const std::string &folder = ".") {
    // Must outlive the child, because both files are read back at the end. The child leaves only
    // through exec or _exit, neither of which runs destructors, so this folder is not cleaned up
    // twice.
    TempDir outputs;
    std::string out = outputs.file("out"), err = outputs.file("err");
    pid_t child = fork();
    if (child == 0) {
        for (const std::string &setting : env) {
            // Splits at the first '=', so "MANWIDTH=80" gives the name MANWIDTH and the value 80.
            // Each setting needs an '=': without one, the substr on the next line starts past the
            // end and throws.
            std::string name = setting.substr(0, setting.find('='));
            setenv(name.c_str(), setting.substr(name.size() + 1).c_str(), 1);
        }
        int in = open("/dev/null", O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A failure here or in execvp ends the child with 127, which the caller sees as an
        // ordinary exit status. Since chdir comes before execvp, a relative program path
        // containing a slash is resolved against folder.
        if (in < 0 || o < 0 || e < 0 || chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char *> args;
        for (const std::string &arg : argv) {
            args.push_back(const_cast<char *>(arg.c_str()));
        }
        // execvp finds the end of the argument list by this null pointer.
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    Ran ran;
    int status = 0;
    // When fork or waitpid fails, the default status of -1 and the empty strings are returned.
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return ran;
    }
    // A child killed by a signal is reported as the shell does it: signal 9 gives 137.
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ran.out = read_file(out);
    ran.err = read_file(err);
    return ran;
}

bool has_program(const std::string &name) {
    // The name is pasted unquoted into a shell command, so it must be a plain word.
    return run({"sh", "-c", "command -v " + name}).status == 0;
}

const std::string BUILD = QUILL_BUILD_DIR;
const std::string PAGE = BUILD + "/quill.1";

// The page as plain text, unhyphenated, on lines long enough that no flag is broken.
std::string page_text() {
    // The -P option hands -cbou to the terminal driver, which then leaves out overstriking and
    // colour escapes that would split words and defeat find. The status is dropped: if groff
    // fails, the callers' searches fail on the missing text.
    return run({"groff", "-man", "-Tascii", "-rHY=0", "-rLL=250n", "-P-cbou", PAGE}).out;
}

// The flags --help shows: its words that begin with "-" or "+".
std::vector<std::string> help_flags() {
    std::istringstream help(run({quill_binary(), "--help"}).out);
    std::vector<std::string> flags;
    for (std::string word; help >> word;) {
        if (!word.empty() && word.back() == ',') {
            word.pop_back();
        }
        // A lone "-" or "+" and the bare "--" separator are not flags. The comma was removed
        // first, so "-?," is kept as "-?".
        if (word.size() > 1 && (word[0] == '-' || word[0] == '+') && word != "--") {
            flags.push_back(word);
        }
    }
    return flags;
}

class ManualPage : public ::testing::Test {
protected:
    void SetUp() override {
        if (quill_binary().empty()) {
            GTEST_SKIP() << "QUILL_BINARY is not set: run the suite through ctest";
        }
        // Missing tools fail the test instead of skipping it.
        ASSERT_TRUE(has_program("man") && has_program("groff")) << "scripts/setup installs them";
    }
};

TEST_F(ManualPage, RendersWithoutWarnings) {
    // With -z nothing is rendered to standard output, and -ww turns on all warnings. They go to
    // standard error without necessarily changing the status, hence both checks.
    Ran groff = run({"groff", "-ww", "-z", "-man", PAGE});
    EXPECT_EQ(groff.status, 0);
    EXPECT_EQ(groff.err, "");
    Ran man = run({"man", "--warnings", "-l", PAGE}, {"MANWIDTH=80", "LC_ALL=C.UTF-8"});
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.err, "");
    EXPECT_NE(man.out.find("QUILL(1)"), std::string::npos) << man.out;
    for (const char *section : {"SYNOPSIS", "EXIT STATUS", "PRESERVED TEXTS", "ENVIRONMENT",
                                "FILES", "THE DIFFERENCES A VIM USER MEETS FIRST"}) {
        // The newlines on both sides demand a heading alone on its line at the left margin, so a
        // mention inside a paragraph does not count.
        EXPECT_NE(man.out.find("\n" + std::string(section) + "\n"), std::string::npos) << section;
    }
}

TEST_F(ManualPage, ListsEveryOptionOfTheTableWithItsAbbreviationAndDefault) {
    std::string text = page_text();
    for (int i = 0; opts[i].name != nullptr; i++) {
        std::string name = opts[i].name, abbr = opts[i].abbr;
        // The newline and seven spaces anchor the match to the start of an indented entry. An
        // option "ab" with abbreviation "a" is sought as "ab, a", one whose two names are equal
        // just once.
        std::string heading = name == abbr ? "\n       " + name : "\n       " + name + ", " + abbr;
        std::size_t at = text.find(heading);
        ASSERT_NE(at, std::string::npos) << name;
        // Keeps the checks near the heading, so that a default stated far down the page cannot
        // satisfy them.
        std::string entry = text.substr(at, 300);
        if (opts[i].type == OPT_NUMBER) {
            // The number is read from the first byte as unsigned, so 200 does not become -56. The
            // full stop in the search keeps "default 8." from matching "default 80.".
            int value = reinterpret_cast<const unsigned char *>(opts[i].value)[0];
            EXPECT_NE(entry.find("default " + std::to_string(value) + "."), std::string::npos)
                << entry;
        } else if (opts[i].choices != nullptr) {
            // Options with choices are tested for every choice being named, not for their default.
            for (int c = 0; opts[i].choices[c] != nullptr; c++) {
                EXPECT_NE(entry.find(opts[i].choices[c]), std::string::npos) << entry;
            }
        } else if (opts[i].type == OPT_BOOLEAN) {
            EXPECT_NE(entry.find(opts[i].value[0] != 0 ? "default on." : "default off."),
                      std::string::npos)
                << entry;
        }
    }
}

TEST_F(ManualPage, NamesEveryFlagOfHelp) {
    std::istringstream help(run({quill_binary(), "--help"}).out);
    for (std::string line; std::getline(help, line);) {
        if (line.rfind("usage: ", 0) != 0) {
            EXPECT_LT(line.size(), 80u) << "too wide for a terminal: " << line;
        }
    }
    std::vector<std::string> flags = help_flags();
    // Guards the parsing of the help text: with an empty flag list the loop below would pass
    // without checking anything.
    for (const char *known : {"-R", "-r", "-L", "+excmd", "--ui=window", "--headless=SCRIPT",
                              "--help", "-?", "--version"}) {
        EXPECT_NE(std::find(flags.begin(), flags.end(), known), flags.end()) << known;
    }
    std::string text = page_text();
    for (const std::string &flag : flags) {
        EXPECT_NE(text.find(flag), std::string::npos) << flag << " is not in the manual page";
    }
}

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        if (quill_binary().empty()) {
            GTEST_SKIP() << "QUILL_BINARY is not set: run the suite through ctest";
        }
    }
    TempDir work;
};

// The files of an installed layout under root (a DESTDIR or an unpacked package).
void expect_layout(const std::string &root) {
    EXPECT_TRUE(fs::is_regular_file(root + "/usr/bin/quill"));
    EXPECT_TRUE(fs::is_regular_file(root + "/usr/share/quill/quill-help.txt"));
    EXPECT_TRUE(fs::is_regular_file(root + "/usr/share/man/man1/quill.1.gz"));
    EXPECT_FALSE(fs::exists(root + "/usr/bin/quill-help.txt")) << "data files stay out of bin/";
    // The launcher opens the files it is given in the desktop window; the icon is ours.
    std::string entry = read_file(root + "/usr/share/applications/quill.desktop");
    for (const char *line : {"Exec=quill --ui=gui %F\n", "MimeType=text/plain;\n", "Icon=quill\n",
                             "Terminal=false\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    std::string icon = read_file(root + "/usr/share/icons/hicolor/scalable/apps/quill.svg");
    EXPECT_NE(icon.find("<svg"), std::string::npos);
}

TEST_F(Installed, CmakeInstallGivesAProgramThatFindsItsHelpAndItsManualPage) {
    std::string root = work.file("root");
    // DESTDIR is put in front of the prefix, so files meant for /usr land under root/usr and the
    // system stays untouched.
    Ran install = run({QUILL_CMAKE, "--install", BUILD, "--prefix", "/usr"}, {"DESTDIR=" + root});
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    expect_layout(root);

    // A topic only the installed copy has: the viewer shows it when it reads that copy.
    std::ofstream(root + "/usr/share/quill/quill-help.txt", std::ios::app)
        << "# Only in the installed copy\nInstalled.\n";
    // An empty home, also used for the XDG folders, keeps the user's own settings out of the run.
    fs::create_directory(work.file("home"));
    // The dump comes while the help opened by F1 is still on screen; the keys after it leave the
    // viewer and quit.
    write_file(work.file("script"), "size 80x16\nkeys <F1>\ndump\nkeys <Esc><Esc>:q<Enter>\n");
    Ran help = run({root + "/usr/bin/quill", "--headless=" + work.file("script")},
                   {"HOME=" + work.file("home"), "XDG_CONFIG_HOME=" + work.file("home"),
                    "XDG_STATE_HOME=" + work.file("home")},
                   work.path());
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("Only in the installed copy"), std::string::npos) << help.out;

    // The page is looked up by name through MANPATH, not by path, so its folder and compressed
    // file must suit man.
    Ran page = run({"man", "--warnings", "quill"},
                   {"MANPATH=" + root + "/usr/share/man", "MANWIDTH=80", "LC_ALL=C.UTF-8"});
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(page.err, "");
    EXPECT_NE(page.out.find("QUILL(1)"), std::string::npos);
}

TEST_F(Installed, TheDebianPackageHoldsTheLayoutAndDeclaresItsDependencies) {
    if (!has_program("dpkg-deb") || !has_program("dpkg-shlibdeps")) {
        GTEST_SKIP() << "no dpkg-deb or dpkg-shlibdeps here (scripts/setup installs them)";
    }
    std::string out = work.file("package");
    Ran pack = run({QUILL_CPACK, "-G", "DEB", "-B", out, "--config", BUILD + "/CPackConfig.cmake"});
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    std::string deb;
    for (const fs::directory_entry &entry : fs::directory_iterator(out)) {
        std::string name = entry.path().filename();
        if (name.rfind("quill_", 0) == 0 && entry.path().extension() == ".deb") {
            deb = entry.path();
        }
    }
    ASSERT_FALSE(deb.empty()) << "no quill_*.deb in " << out;
    std::string arch = run({"dpkg", "--print-architecture"}).out;
    // Drops the trailing newline: "amd64\n" is cut from index 5. On empty output npos + 1 wraps to
    // 0 and nothing is erased.
    arch.erase(arch.find_last_not_of('\n') + 1);
    EXPECT_EQ(fs::path(deb).filename(), "quill_" QUILL_VERSION "_" + arch + ".deb");

    std::string info = run({"dpkg-deb", "-I", deb}).out;
    for (const char *field : {"Package: quill\n", "Version: " QUILL_VERSION "\n",
                              "Section: editors\n", "Description: modal text editor"}) {
        EXPECT_NE(info.find(field), std::string::npos) << field << "\n" << info;
    }
    std::size_t depends = info.find("Depends: ");
    ASSERT_NE(depends, std::string::npos) << info;
    // Only the Depends line is searched, so a package named elsewhere in the control data does not
    // count.
    std::string line = info.substr(depends, info.find('\n', depends) - depends);
    for (const char *package : {"libc6", "libncursesw6", "libcairo2", "libfontconfig1"}) {
        EXPECT_NE(line.find(package), std::string::npos) << package << " in " << line;
    }

    std::string root = work.file("unpacked");
    // Extracts the files without installing the package, so no root rights are needed.
    ASSERT_EQ(run({"dpkg-deb", "-x", deb, root}).status, 0);
    expect_layout(root);
    Ran version = run({root + "/usr/bin/quill", "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "quill " QUILL_VERSION "\nBased on Finch by the Quill authors\n");
}

}  // namespace
}  // namespace quill::test
