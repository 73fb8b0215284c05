// Loading, saving and abandoning files, the temp file itself, and the fatal path.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "buffer/blk.h"
#include "buffer/misc.h"
#include "buffer/modify.h"
#include "buffer/recycle.h"
#include "buffer/tmp.h"
#include "buffer_support.h"
#include "ex/optvar.h"
#include "term/tio.h"

namespace quill {
namespace {

using test::buffer_text;
using test::load;
using test::read_file;
using test::run_child;
using test::write_file;
using Messages = std::vector<std::string>;

// Checks how files get into the editor's buffer and back out: what loading alters and reports,
// which saves are refused, what stays on disk when a save fails, and what survives when the
// program dies. The tests typically load a file from the fixture's folder, edit it with one
// undoable change, save or abandon it, and compare disk, messages and flags. Buffer, options and
// flags are global, so several tests call restart between their cases. Steps that end the process,
// lower its limits or give up root run in a child, whose output, status and files the parent
// reads.
class Files : public test::EditorTest {
protected:
    void SetUp() override {
        // The base class goes first; with the option cleared afterwards, a save adds no Ctrl-Z and
        // can be compared byte for byte.
        EditorTest::SetUp();
        o_controlz[0] = 0;
    }
    // Loads bytes from a file and saves the buffer back to it; returns what is then on disk.
    std::string round_trip(const std::string &bytes) {
        std::string path = load(dir, "trip", bytes);
        // A null name means the file the buffer was loaded from.
        EXPECT_TRUE(tmpsave(nullptr, false));
        return read_file(path);
    }
    static void edit(LINEPOS at, const char *text) {
        beforedo(false);
        add(at, text);
        afterdo();
    }
    int files_in_dir() {
        // The temp file lives in the same folder and is counted, so one loaded file alone gives 2.
        int count = 0;
        for ([[maybe_unused]] auto &entry : std::filesystem::directory_iterator(dir.path())) {
            count++;
        }
        return count;
    }
};

// Counts describe the text with its line ends as saved: the DOS case holds 5 characters in the
// buffer but reports 7, one more for each of its two carriage returns. An added newline is counted
// ("ab" gives 3), a dropped final Ctrl-Z is not.
TEST_F(Files, LoadingReportsLinesCharactersAndWhatWasAltered) {
    struct Case {
        const char *what;
        std::string bytes;
        std::string text;  // the buffer, with plain newlines
        Messages messages;
    } cases[] = {
        {"plain", "a\nbc\n", "a\nbc\n", {"\"in\"  2 lines, 5 chars"}},
        {"empty file", "", "\n", {"\"in\"  1 line, 1 char"}},
        {"no final newline",
         "ab",
         "ab\n",
         {"\"in\"  1 line, 3 chars",
          "Newline characters have been inserted to break up long lines"}},
        {"NUL bytes",
         std::string("a\0b\n", 4),
         "a\x80"
         "b\n",
         {"\"in\"  1 line, 4 chars",
          "This file contained NULs.  They've been changed to \\x80 chars"}},
        {"DOS text", "a\r\nbc\r\n", "a\nbc\n", {"\"in\"  2 lines, 7 chars"}},
        {"lone CR and inner Ctrl-Z kept",
         "a\rb\x1a"
         "c\n\r",
         "a\rb\x1a"
         "c\n\r\n",
         {"\"in\"  2 lines, 8 chars",
          "Newline characters have been inserted to break up long lines"}},
        {"final Ctrl-Z dropped", "ab\n\x1a", "ab\n", {"\"in\"  1 line, 3 chars"}},
        {"mixed line ends are not DOS", "a\r\nb\n", "a\r\nb\n", {"\"in\"  2 lines, 5 chars"}},
    };
    for (const Case &c : cases) {
        restart();
        // SetUp cleared the option before this restart, so it is cleared again.
        o_controlz[0] = 0;
        load(dir, "in", c.bytes);
        EXPECT_EQ(buffer_text(), c.text) << c.what;
        EXPECT_EQ(msg_history(), c.messages) << c.what;
        EXPECT_EQ(cursor, make_pos(1, 0)) << c.what;
        EXPECT_EQ(o_newfile[0], 0) << c.what;
        EXPECT_TRUE(test::store_consistent()) << c.what;
    }
}

TEST_F(Files, BeautifyDropsControlCharactersButTabsAndFormFeeds) {
    o_beautify[0] = 1;
    load(dir, "in", "a\bb\tc\fd\x01\n");
    EXPECT_EQ(buffer_text(), "ab\tc\fd\n");
    // Nine bytes were read and two dropped, the backspace and the 0x01, which leaves 7. The
    // message speaks of the backspace alone.
    EXPECT_EQ(msg_history(), (Messages{"\"in\"  1 line, 7 chars",
                                       "Backspace characters deleted due to ':set beautify'"}));
    EXPECT_NE(viflags & FILE_HADBS, 0u);
}

// The loader passes over plain text many bytes at a time: a byte it must look at is found at
// every place in a line, next to the line's end, and by itself.
TEST_F(Files, EveryByteTheLoaderLooksAtIsFoundWhereverItStands) {
    struct Case {
        const char *what;
        char byte;
        bool beautify;
        std::string becomes;  // what the byte is in the buffer
    } cases[] = {
        {"NUL", '\0', false, "\x80"},
        {"lone carriage return", '\r', false, "\r"},
        {"inner Ctrl-Z", '\x1a', false, "\x1a"},
        {"control character under beautify", '\x01', true, ""},
        {"tab under beautify", '\t', true, "\t"},
    };
    for (const Case &c : cases) {
        // The places lie on and beside multiples of 8, 16 and 32, where a scan in groups of bytes
        // would start or end a group; 0 is the start of the line and 40 is just before its last x.
        for (int at : {0, 1, 7, 8, 15, 16, 17, 31, 32, 33, 39, 40}) {
            restart();
            o_controlz[0] = 0;
            o_beautify[0] = c.beautify;
            std::string line(41, 'x');
            // The short second line shows that the loader carries on correctly after the byte. It
            // also ends in a bare newline, so the text does not count as DOS.
            std::string bytes = line.substr(0, at) + c.byte + line.substr(at) + "\nyy\n";
            load(dir, "in", bytes);
            EXPECT_EQ(buffer_text(), line.substr(0, at) + c.becomes + line.substr(at) + "\nyy\n")
                << c.what << " at " << at;
        }
    }
    // The carriage return stands at offset length and the newline after it: with 15 the pair falls
    // on both sides of a 16-byte edge, with 0 the line is empty.
    for (int length : {0, 1, 14, 15, 16, 17, 40}) {
        restart();
        o_beautify[0] = 0;
        std::string line(length, 'x');
        load(dir, "in", line + "\r\nyy\r\n");
        EXPECT_EQ(buffer_text(), line + "\nyy\n") << "a DOS line of " << length << " bytes";
    }
}

TEST_F(Files, ALineLongerThanABlockIsCutEvery80CharactersUntilTheRestFits) {
    std::string line;
    for (int i = 0; i < 5000; i++) {
        line += static_cast<char>('a' + i % 26);
    }
    load(dir, "in", line);
    // 37 cuts of 80 leave 2040 bytes, which fit in a block with their added newline.
    std::vector<std::string> lines = test::buffer_lines();
    // After 36 cuts 5000 - 2880 = 2120 bytes are left, still too many for a block, so a 37th is
    // made.
    ASSERT_EQ(lines.size(), 38u);
    for (int i = 0; i < 37; i++) {
        EXPECT_EQ(lines[i], line.substr(80 * i, 80)) << "line " << i + 1;
    }
    EXPECT_EQ(lines[37], line.substr(2960));
    EXPECT_NE(viflags & FILE_ADDEDNL, 0u);
}

TEST_F(Files, BinaryDataIsWrittenBackAsLoaded) {
    // NUL bytes become 0x80, the long line is cut after 80 bytes while the rest does not fit in
    // a block, and a newline ends the last line; every other byte (high bytes, CR, escape,
    // Ctrl-Z inside the file) goes back unchanged.
    std::string bytes;
    for (int i = 0; i < 3000; i++) {
        // 7919 is odd, so any 256 steps in a row run through every byte value. Newlines become
        // 'n', which makes the whole input one line of 3000 bytes.
        int c = (i * 7919) % 256;
        bytes += static_cast<char>(c == '\n' ? 'n' : c);
    }
    std::string expected;
    std::string rest = bytes;
    for (char &c : rest) {
        c = c == '\0' ? '\x80' : c;
    }
    // The longest rest kept is 2046 bytes, 2047 with its newline. From 3000 bytes this makes 12
    // cuts and leaves 3000 - 960 = 2040.
    while (rest.size() >= 2047) {
        expected += rest.substr(0, 80) + "\n";
        rest.erase(0, 80);
    }
    expected += rest + "\n";
    std::string path = load(dir, "bin", bytes);
    EXPECT_EQ(msg_history().size(), 3u);
    EXPECT_EQ(msg_history()[1], "This file contained NULs.  They've been changed to \\x80 chars");
    EXPECT_EQ(msg_history()[2], "Newline characters have been inserted to break up long lines");
    // Compared inside EXPECT_TRUE so that a failure does not print kilobytes of binary data.
    EXPECT_TRUE(buffer_text() == expected);
    ASSERT_TRUE(tmpsave(nullptr, false));
    EXPECT_TRUE(read_file(path) == expected) << "written differently from what was loaded";
}

// Carriage returns leave the buffer when every line end has one, so the mixed cases keep theirs as
// ordinary characters. Each case ends in a newline and holds no NUL, since loading would change
// those.
TEST_F(Files, RoundTripsAreByteIdentical) {
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"plain", "first\nsecond\n\nfourth\n"},
        {"DOS text", "first\r\nsecond\r\n\r\nfourth\r\n"},
        {"lone CRs and inner Ctrl-Z", "a\rb\n\x1a\nc\r\r\n"},
        {"mixed line ends", "dos\r\nunix\n\r\n"},
        {"high bytes and tabs", "\xe2\x82\xac\t\xff\n"},
    };
    for (const Case &c : cases) {
        restart();
        o_controlz[0] = 0;
        EXPECT_EQ(round_trip(c.bytes), c.bytes) << c.what;
    }
}

TEST_F(Files, ADosFileStaysDosAfterAnEdit) {
    std::string path = load(dir, "dos", "a\r\nb\r\n");
    edit(make_pos(2, 0), "new\n");
    msg_history_clear();
    ASSERT_TRUE(tmpsave(nullptr, false));
    EXPECT_EQ(read_file(path), "a\r\nnew\r\nb\r\n");
    // With carriage returns the lines take 3 + 5 + 3 = 11 bytes.
    EXPECT_EQ(msg_history(), Messages{"Wrote \"" + path + "\"  3 lines, 11 characters"});
}

TEST_F(Files, TheNewlineAddedToADosFileIsWrittenAsCrLf) {
    EXPECT_EQ(round_trip("a\r\nb"), "a\r\nb\r\n");
}

TEST_F(Files, ControlzAppendsOneCtrlZ) {
    o_controlz[0] = 1;
    std::string path = load(dir, "z", "ab\n\x1a");
    ASSERT_TRUE(tmpsave(nullptr, false));
    // The Ctrl-Z of the input was dropped on loading and one is written back; had it stayed in the
    // buffer there would be two.
    EXPECT_EQ(read_file(path), "ab\n\x1a");
}

TEST_F(Files, AMissingFileStartsANewBuffer) {
    std::string path = dir.file("new.txt");
    tmpstart(path.c_str());
    EXPECT_EQ(msg_history(), Messages{"\"new.txt\" [NEW FILE]  1 line, 1 char"});
    EXPECT_EQ(buffer_text(), "\n");
    EXPECT_EQ(o_newfile[0], 1);
    EXPECT_STREQ(origname.fullpath, path.c_str());
    edit(make_pos(1, 0), "hello");
    ASSERT_TRUE(tmpsave(nullptr, false));
    EXPECT_EQ(read_file(path), "hello\n");
}

TEST_F(Files, NoNameStartsAnUnnamedBuffer) {
    tmpstart(nullptr);
    EXPECT_EQ(msg_history(), Messages{"\"[NO FILE]\"  1 line, 1 char"});
    EXPECT_EQ(origname.fullpath, nullptr);
    msg_history_clear();
    EXPECT_FALSE(tmpsave(nullptr, false));
    EXPECT_EQ(msg_history(), Messages{"Don't know a name for this file -- NOT WRITTEN"});
}

TEST_F(Files, WhatIsNotARegularFileGivesAnEmptyUnnamedBuffer) {
    std::string fifo = dir.file("fifo");
    // Opening a FIFO for reading waits until someone writes to it, so a loader that opened it
    // before checking its type would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("sub"));
    struct Case {
        std::string path, shown;
    } cases[] = {{dir.file("sub"), "sub"}, {"/dev/null", "null"}, {fifo, "fifo"}};
    for (const Case &c : cases) {
        restart();
        tmpstart(c.path.c_str());
        EXPECT_EQ(msg_history(), (Messages{"\"" + c.shown + "\" is not a regular file",
                                           "\"[NO FILE]\"  1 line, 1 char"}))
            << c.path;
        EXPECT_EQ(origname.fullpath, nullptr) << c.path;
        EXPECT_EQ(buffer_text(), "\n") << c.path;
    }
}

// Runs body with the rights of an ordinary user: as it is when not root, else in a child that
// gives up root (the test folder is opened to everyone first). Returns the body's verdict.
bool as_ordinary_user(const std::string &folder, const std::function<bool()> &body) {
    // Permission bits do not stop root, so a check of them means nothing until root has been given
    // up.
    if (geteuid() != 0) {
        return body();
    }
    test::ChildResult child = run_child([&] {
        // Order matters: after setuid the process may no longer change its group or the mode of a
        // folder it does not own. A step that fails leaves dropped false, and the body is not run.
        bool dropped = chmod(folder.c_str(), 0777) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
        bool ok = dropped && body();
        // _Exit does not flush stdio buffers, so output still held there would be lost.
        std::fflush(nullptr);
        std::_Exit(ok ? 0 : 1);
    });
    std::printf("%s", child.output.c_str());
    return child.status == 0;
}

TEST_F(Files, AnUnreadableFileGivesAnEmptyUnnamedBuffer) {
    std::string path = dir.file("secret");
    write_file(path, "x\n");
    chmod(path.c_str(), 0);
    EXPECT_TRUE(as_ordinary_user(dir.path(), [&] {
        tmpstart(path.c_str());
        // In a child the buffer and messages end with that process, so they are judged here and
        // the verdict alone goes back.
        return msg_history() ==
                   Messages{"Can't open \"secret\"", "\"[NO FILE]\"  1 line, 1 char"} &&
               origname.fullpath == nullptr && buffer_text() == "\n";
    }));
}

TEST_F(Files, AnyOtherOpenFailureGivesAnEmptyUnnamedBuffer) {
    std::string loop = dir.file("loop");
    // A link to itself makes open fail with ELOOP, for root as well, and is neither a missing file
    // nor a forbidden one.
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    tmpstart(loop.c_str());
    EXPECT_EQ(msg_history(), (Messages{"Can't open \"loop\"", "\"[NO FILE]\"  1 line, 1 char"}));
    EXPECT_EQ(origname.fullpath, nullptr);
}

TEST_F(Files, TheReadonlyOptionLoadsReadOnlyAndSavingNeedsBang) {
    o_readonly[0] = 1;
    std::string path = load(dir, "ro", "x\n");
    EXPECT_EQ(msg_history()[0], "\"ro\" [READONLY] 1 line, 2 chars");
    EXPECT_NE(viflags & FILE_READONLY, 0u);
    msg_history_clear();
    EXPECT_FALSE(tmpsave(nullptr, false));
    EXPECT_EQ(msg_history(), Messages{"\"" + path + "\" [READONLY] -- NOT WRITTEN"});
    EXPECT_TRUE(tmpsave(nullptr, true));
}

TEST_F(Files, AFileThatIsNotWritableLoadsReadOnly) {
    std::string path = dir.file("ro");
    write_file(path, "x\n");
    chmod(path.c_str(), 0444);
    EXPECT_TRUE(as_ordinary_user(dir.path(), [&] {
        tmpstart(path.c_str());
        return (viflags & FILE_READONLY) != 0 &&
               msg_history()[0] == "\"ro\" [READONLY] 1 line, 2 chars";
    }));
}

TEST_F(Files, AFileTheUserMayNotWriteIsNotReplacedEvenWithBang) {
    std::string other = dir.file("locked");
    write_file(other, "locked\n");
    chmod(other.c_str(), 0444);
    std::string mine = dir.file("mine");
    write_file(mine, "mine\n");
    // Others need read and write access to this one, or the ordinary user could not load it as a
    // plain writable file.
    chmod(mine.c_str(), 0666);
    EXPECT_TRUE(as_ordinary_user(dir.path(), [&] {
        tmpstart(mine.c_str());
        msg_history_clear();
        // The user may write to the folder, so putting a new file in the place of the locked one
        // would succeed. The refusal has to come from the file's own mode.
        return !tmpsave(other.c_str(), true) &&
               msg_history() == Messages{"Can't write to \"" + other + "\" -- NOT WRITTEN"};
    }));
    EXPECT_EQ(read_file(other), "locked\n");
}

TEST_F(Files, ARelativeNameIsTheFileUnderTheCurrentDirectory) {
    std::filesystem::create_directory(dir.file("sub"));
    write_file(dir.file("sub/a.txt"), "in sub\n");
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    tmpstart("sub/a.txt");
    EXPECT_EQ(buffer_text(), "in sub\n");
    std::string full = std::filesystem::canonical(dir.file("sub/a.txt")).string();
    // Loading is expected to move to the folder sub, where a name still relative would be looked
    // up as sub/sub/a.txt and canonical would throw.
    EXPECT_EQ(std::filesystem::canonical(origname.fullpath).string(), full);
    EXPECT_STREQ(origname.file, "a.txt");
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.file("sub")));
    EXPECT_EQ(std::filesystem::canonical(U_text).string(), full) << "the name block";
}

TEST_F(Files, TheTempFileIsPrivateNamedByProcessAndCounterAndGoesOnAbandon) {
    load(dir, "f", "text\n");
    char expected[80];
    // Built after loading, because choosing a name advances tmpnum.
    std::snprintf(expected, sizeof expected, "%s/fch_%x.%x", dir.path().c_str(),
                  static_cast<unsigned>(getpid()), static_cast<unsigned>(tmpnum));
    EXPECT_STREQ(tmpname, expected);
    struct stat st;
    ASSERT_EQ(lstat(tmpname, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The name block is the second block of the temp file; c_str stops at the NUL that ends the
    // path.
    std::string stored = read_file(tmpname).substr(BLKSIZE, BLKSIZE);
    EXPECT_EQ(std::string(stored.c_str()), dir.file("f")) << "the name block";
    // Copied before the abandon, so the check below does not depend on what tmpabort leaves in
    // tmpname.
    std::string name = tmpname;
    EXPECT_TRUE(tmpabort(false));
    EXPECT_NE(access(name.c_str(), F_OK), 0) << "temp file left behind";
    EXPECT_EQ(tmpfd, -1);
}

TEST_F(Files, AnExistingNameOrALinkAtTheTempNameIsSkipped) {
    tmpnum = 0x40;
    char taken[80], linked[80];
    std::snprintf(taken, sizeof taken, "%s/fch_%x.41", dir.path().c_str(),
                  static_cast<unsigned>(getpid()));
    std::snprintf(linked, sizeof linked, "%s/fch_%x.42", dir.path().c_str(),
                  static_cast<unsigned>(getpid()));
    write_file(taken, "someone's");
    std::string victim = dir.file("victim");
    write_file(victim, "keep");
    // A temp file opened through this link would overwrite victim.
    ASSERT_EQ(symlink(victim.c_str(), linked), 0);
    load(dir, "f", "text\n");
    // The counter is advanced before each try: 41 is a file, 42 a link, and 43 is the first free
    // name.
    EXPECT_EQ(tmpnum, 0x43);
    EXPECT_EQ(read_file(taken), "someone's");
    EXPECT_EQ(read_file(victim), "keep");
}

TEST_F(Files, TheDirectoryOptionMayEndInASlash) {
    std::snprintf(o_directory, sizeof o_directory, "%s/", dir.path().c_str());
    load(dir, "f", "x\n");
    EXPECT_EQ(std::string(tmpname).find("//"), std::string::npos) << tmpname;
}

TEST_F(Files, AMissingTempDirectoryIsFatal) {
    std::snprintf(o_directory, sizeof o_directory, "%s/none", dir.path().c_str());
    std::string expected =
        std::string("Can't create temp file... Does directory \"") + o_directory + "\" exist?";
    test::ChildResult child = run_child([] { tmpstart(nullptr); });
    EXPECT_EQ(child.status, 9);
    EXPECT_NE(child.output.find(expected), std::string::npos) << child.output;
}

TEST_F(Files, AFileTheTempFileCannotHoldLeavesAnEmptyUnnamedBuffer) {
    std::string text = test::generated_text(20000, 8);  // 1.2 MB
    std::string path = dir.file("huge");
    write_file(path, text);
    test::ChildResult child = run_child([&] {
        // The limit is below the size of the text, so the temp file stops growing part of the way
        // through loading.
        struct rlimit limit = {256 * BLKSIZE, 256 * BLKSIZE};
        setrlimit(RLIMIT_FSIZE, &limit);
        tmpstart(path.c_str());
        // The buffer of this load exists in the child alone, so its state is printed for the
        // parent to read.
        std::printf("lines %d name %s temp %ld\n", static_cast<int>(nlines),
                    origname.fullpath != nullptr ? origname.fullpath : "(none)",
                    static_cast<long>(lseek(tmpfd, 0, SEEK_END)));
    });
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_NE(
        child.output.find("\"huge\" does not fit: the temp file cannot grow (File too large)"),
        std::string::npos)
        << child.output;
    // Three blocks are the header, the name block and one block for the empty line; the blocks of
    // the partial load have been given back.
    EXPECT_NE(child.output.find("lines 1 name (none) temp " + std::to_string(3 * BLKSIZE)),
              std::string::npos)
        << child.output;
    EXPECT_EQ(read_file(path), text);
}

TEST_F(Files, SaveRefusalsLeaveEverythingAsItWas) {
    std::string path = load(dir, "own", "a\n");
    write_file(dir.file("other"), "other\n");
    edit(make_pos(1, 0), "x");
    std::string other = dir.file("other");
    struct Case {
        std::string name;
        Messages messages;
    } cases[] = {
        {other, {"File already exists - Use :w! to overwrite"}},
        {">> " + dir.file("absent"),
         {"Can't write to \"" + dir.file("absent") + "\" -- NOT WRITTEN"}},
        {dir.file("no/such/dir"),
         {"Can't write to \"" + dir.file("no/such/dir") + "\" -- NOT WRITTEN"}},
    };
    // No restart between the cases: a refused save changes nothing, so the modified flag from the
    // one edit has to hold through all of them.
    for (const Case &c : cases) {
        msg_history_clear();
        // The append form needs an existing file; the third name fails because its folder does not
        // exist.
        EXPECT_FALSE(tmpsave(c.name.c_str(), false)) << c.name;
        EXPECT_EQ(msg_history(), c.messages) << c.name;
        EXPECT_NE(viflags & FILE_MODIFIED, 0u) << c.name;
    }
    EXPECT_EQ(read_file(other), "other\n");
    EXPECT_EQ(read_file(path), "a\n");
}

TEST_F(Files, SavingToAnotherNameOverwritesWithBangOrWriteany) {
    load(dir, "own", "a\n");
    std::string other = dir.file("other");
    write_file(other, "old\n");
    EXPECT_TRUE(tmpsave(other.c_str(), true));
    EXPECT_EQ(read_file(other), "a\n");
    EXPECT_STREQ(prevorig.fullpath, other.c_str());
    // Bit 0 is set here because the text went to another file; a save to the own file clears it.
    EXPECT_EQ(exitcode & 1, 1) << "the own file was not written";
    write_file(other, "old\n");
    o_writeany[0] = 1;
    EXPECT_TRUE(tmpsave(other.c_str(), false));
    EXPECT_EQ(read_file(other), "a\n");
}

TEST_F(Files, SavingTheOwnFileClearsTheFlagsAndReports) {
    std::string path = load(dir, "own", "a\nb\n");
    edit(make_pos(1, 0), "x");
    viflags |= FILE_NOTEDITED;
    msg_history_clear();
    EXPECT_TRUE(tmpsave(nullptr, false));
    EXPECT_EQ(msg_history(), Messages{"Wrote \"" + path + "\"  2 lines, 5 characters"});
    EXPECT_EQ(viflags & (FILE_MODIFIED | FILE_NOTEDITED), 0u);
    EXPECT_EQ(significant, 0);
    EXPECT_EQ(exitcode & 1, 0);
}

TEST_F(Files, AppendingAddsToTheEndOfAnExistingFile) {
    load(dir, "own", "tail\n");
    std::string log = dir.file("log");
    write_file(log, "head\n");
    // The blanks between >> and the name are skipped, tab and space alike, and no bang is needed
    // for a file that exists.
    EXPECT_TRUE(tmpsave((">>\t " + log).c_str(), false));
    EXPECT_EQ(read_file(log), "head\ntail\n");
}

TEST_F(Files, SavingKeepsPermissionsAndWritesThroughASymlink) {
    std::string real = dir.file("real");
    std::string link = dir.file("link");
    write_file(real, "old\n");
    chmod(real.c_str(), 0640);
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    tmpstart(link.c_str());
    edit(make_pos(1, 0), "new ");
    ASSERT_TRUE(tmpsave(nullptr, false));
    struct stat st;
    // lstat looks at the link itself; a new file renamed onto this name would have taken the
    // link's place.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(read_file(real), "new old\n");
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // The real file, the link and the temp file.
    EXPECT_EQ(files_in_dir(), 3) << "a scratch file was left behind";
}

TEST_F(Files, SavingKeepsTheOwnerOfTheFile) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the file to another user";
    }
    std::string path = dir.file("theirs");
    write_file(path, "old\n");
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    tmpstart(path.c_str());
    edit(make_pos(1, 0), "new ");
    // A new file belongs to the user who creates it, so a save that replaces the file has to hand
    // it back to the old owner.
    ASSERT_TRUE(tmpsave(nullptr, false));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(read_file(path), "new old\n");
}

TEST_F(Files, AFileWithTwoLinksIsWrittenInPlace) {
    std::string path = dir.file("a");
    std::string other = dir.file("b");
    write_file(path, "old\n");
    // Both names lead to one file. A replacement renamed onto a would leave b with the old text.
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    tmpstart(path.c_str());
    edit(make_pos(1, 0), "new ");
    ASSERT_TRUE(tmpsave(nullptr, false));
    EXPECT_EQ(read_file(other), "new old\n") << "the links were split";
}

TEST_F(Files, ADiskFullWhileSavingLeavesTheOldFile) {
    std::string old_text = test::generated_text(200, 3);
    std::string path = load(dir, "full", old_text);
    edit(make_pos(1, 0), "changed ");
    blksync();  // the child must not need to write the temp file
    test::ChildResult child = run_child([] {
        // With the signal ignored, a write past the limit returns an error instead of ending the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        msg_history_clear();
        // Cleared by hand: the failed save itself has to raise the flag again.
        viflags &= ~FILE_MODIFIED;
        bool saved = tmpsave(nullptr, false);
        bool modified = viflags & FILE_MODIFIED;
        std::fflush(nullptr);
        std::_Exit(!saved && modified && msg_history().size() == 1 ? 0 : 1);
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_NE(child.output.find("Trouble writing to \"" + path + "\""), std::string::npos)
        << child.output;
    EXPECT_EQ(read_file(path), old_text);
    EXPECT_EQ(files_in_dir(), 2) << "the partial new file was left behind";
}

// A file with a second link is written where it is: the old text must survive every failure.
class InPlaceSaves : public Files {
protected:
    void SetUp() override {
        Files::SetUp();
        // The writers below fail or stop on their second call, so the text must be long enough to
        // take more than one.
        old_text = test::generated_text(2500, 5);  // 150 KB: saved in several writes
        path = load(dir, "linked", old_text);
        ASSERT_EQ(link(path.c_str(), dir.file("other").c_str()), 0);
        // Copies kept by a save go below this folder, which keeps them inside the test's own
        // directory.
        setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
        blksync();  // a child must not need to write the temp file
        // The counter is static and outlives a test, so each one starts it from 0.
        writes = 0;
    }
    void TearDown() override {
        // Without this the writer of one test would stay in place for the next.
        tmp_set_save_writer(nullptr);
        unsetenv("XDG_STATE_HOME");
        Files::TearDown();
    }
    // The files in the state folder, by name.
    std::vector<std::filesystem::path> state_files() {
        std::vector<std::filesystem::path> found;
        std::string folder = dir.file("state") + "/quill";
        if (std::filesystem::exists(folder)) {
            for (auto &entry : std::filesystem::directory_iterator(folder)) {
                found.push_back(entry.path());
            }
        }
        // Directory order is unspecified, and a test below picks the files by index.
        std::sort(found.begin(), found.end());
        return found;
    }
    // Writes the first piece for real, then fails: a disk that fills part of the way.
    static bool fail_after_one(int fd, const char *bytes, std::size_t length) {
        // Later calls return false without writing. The counter is not reset in between, so the
        // old contents cannot be put back through this writer.
        return writes++ == 0 && write(fd, bytes, length) == static_cast<ssize_t>(length);
    }
    // Writes the first piece, then is terminated.
    static bool terminated_after_one(int fd, const char *bytes, std::size_t length) {
        if (writes++ > 0) {
            // Raised on the second call, when the file already holds a piece of the new text and
            // the rest is still to come.
            raise(SIGTERM);
        }
        return write(fd, bytes, length) == static_cast<ssize_t>(length);
    }
    // Static because the writers are called without an object.
    static inline int writes = 0;  // calls of the writer so far
    std::string old_text;
    std::string path;
};

TEST_F(InPlaceSaves, NoRoomForTheNewTextLeavesTheOldFileUntouched) {
    edit(make_pos(1, 0), "changed ");
    blksync();
    test::ChildResult child = run_child([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        // The edit adds 8 bytes, so the new text is 8 over the limit, while a copy of the old one
        // would just fit.
        struct rlimit limit = {static_cast<rlim_t>(old_text.size()),
                               static_cast<rlim_t>(old_text.size())};
        setrlimit(RLIMIT_FSIZE, &limit);
        msg_history_clear();
        bool saved = tmpsave(nullptr, false);
        std::fflush(nullptr);
        std::_Exit(!saved && (viflags & FILE_MODIFIED) && msg_history().size() == 1 ? 0 : 1);
    });
    EXPECT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("Trouble writing to \"" + path + "\""), std::string::npos)
        << child.output;
    EXPECT_EQ(read_file(path), old_text) << "the old file was cut";
    EXPECT_TRUE(state_files().empty());
}

TEST_F(InPlaceSaves, AWriteFailingPartWayPutsTheOldContentsBack) {
    edit(make_pos(1, 0), "changed ");
    tmp_set_save_writer(fail_after_one);
    msg_history_clear();
    EXPECT_FALSE(tmpsave(nullptr, false));
    EXPECT_EQ(msg_history(), Messages{"Trouble writing to \"" + path + "\""});
    EXPECT_NE(viflags & FILE_MODIFIED, 0u);
    EXPECT_EQ(read_file(path), old_text);
    EXPECT_EQ(read_file(dir.file("other")), old_text) << "the links were split";
    EXPECT_TRUE(state_files().empty()) << "the copy of the old contents stays once put back";
    // The same save goes through once writing works again, which also shows that the buffer kept
    // its text.
    tmp_set_save_writer(nullptr);
    EXPECT_TRUE(tmpsave(nullptr, false));
    EXPECT_EQ(read_file(dir.file("other")), "changed " + old_text);
    EXPECT_TRUE(state_files().empty());
}

TEST_F(InPlaceSaves, AShorterTextLeavesNothingOfTheOldOneBehind) {
    beforedo(false);
    del(make_pos(2, 0), make_pos(nlines + 1, 0));
    afterdo();
    ASSERT_TRUE(tmpsave(nullptr, false));
    // Without a cut to the new length, the old text would still follow the first line.
    EXPECT_EQ(read_file(dir.file("other")), old_text.substr(0, old_text.find('\n') + 1));
}

// Even a save of an unchanged text is preserved when it is cut short: the file is then whole
// nowhere but in the buffer and the kept copy.
TEST_F(InPlaceSaves, TerminatedDuringTheWriteThePreservedTextAndTheOldCopyAreNamed) {
    tmp_set_save_writer(terminated_after_one);
    test::ChildResult child = run_child([] { tmpsave(nullptr, true); });
    EXPECT_EQ(child.status, 15);
    std::vector<std::filesystem::path> saved = state_files();
    ASSERT_EQ(saved.size(), 2u) << child.output;
    // The sorted order puts the preserved text first; the extension confirms which one is the old
    // copy.
    const std::filesystem::path &preserved = saved[0], &kept = saved[1];
    EXPECT_EQ(kept.extension(), ".old");
    EXPECT_EQ(read_file(preserved), old_text);
    EXPECT_EQ(read_file(kept), old_text);
    EXPECT_NE(child.output.find("The text was preserved in \"" + preserved.string() + "\""),
              std::string::npos)
        << child.output;
    EXPECT_NE(child.output.find("The old contents of \"" + path + "\" are kept in \"" +
                                kept.string() + "\""),
              std::string::npos)
        << child.output;
}

TEST_F(Files, TerminatedDuringASaveBesideTheFileRemovesTheNewFile) {
    std::string text = test::generated_text(200, 6);
    std::string path = load(dir, "single", text);
    edit(make_pos(1, 0), "changed ");
    blksync();
    setenv("XDG_STATE_HOME", dir.file("state").c_str(), 1);
    // Raised on the first call, before any of the new text is written.
    tmp_set_save_writer([](int, const char *, std::size_t) {
        raise(SIGTERM);
        return false;
    });
    test::ChildResult child = run_child([] { tmpsave(nullptr, false); });
    // Undone here, since Files has no TearDown that does it.
    tmp_set_save_writer(nullptr);
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(child.status, 15);
    EXPECT_EQ(read_file(path), text);
    for (auto &entry : std::filesystem::directory_iterator(dir.path())) {
        // rfind with start 0 can match at the beginning only, so 0 means the name starts with the
        // prefix.
        EXPECT_NE(entry.path().filename().string().rfind(".quill-save-", 0), 0u)
            << "left behind: " << entry.path();
    }
    EXPECT_NE(child.output.find("The text was preserved in"), std::string::npos) << child.output;
}

TEST_F(Files, AFileWithoutAnyWriteBitIsReadOnlyForTheSuperuserToo) {
    std::string path = dir.file("ro");
    write_file(path, "x\n");
    chmod(path.c_str(), 0444);
    tmpstart(path.c_str());
    // Root may write whatever the mode says, so asking the system for access would not show this;
    // the mode bits themselves must be looked at.
    EXPECT_NE(viflags & FILE_READONLY, 0u);
    EXPECT_EQ(msg_history()[0], "\"ro\" [READONLY] 1 line, 2 chars");
    msg_history_clear();
    EXPECT_FALSE(tmpsave(nullptr, false));
    EXPECT_EQ(msg_history(), Messages{"\"" + path + "\" [READONLY] -- NOT WRITTEN"});
    EXPECT_EQ(read_file(path), "x\n");
}

TEST_F(Files, TheOwnFileByAnyNameIsOverwrittenWithoutBang) {
    std::filesystem::create_directory(dir.file("sub"));
    std::string path = load(dir, "sub/own", "old\n");
    ASSERT_EQ(chdir(dir.file("sub").c_str()), 0);
    // Comparing the names as strings would not match them all, and an existing file that is not
    // the own one is refused without a bang. Each round adds one x, which gives xxx at the end.
    for (const char *name : {"own", "./own", "../sub/own"}) {
        edit(make_pos(1, 0), "x");
        msg_history_clear();
        EXPECT_TRUE(tmpsave(name, false)) << name;
        EXPECT_EQ(viflags & FILE_MODIFIED, 0u) << name;
    }
    EXPECT_EQ(read_file(path), "xxxold\n");
}

TEST_F(Files, AbandoningAModifiedFileNeedsBangOrAutowrite) {
    std::string path = load(dir, "f", "a\n");
    edit(make_pos(1, 0), "x");
    cursor = make_pos(1, 1);
    EXPECT_FALSE(tmpabort(false));
    // A refusal leaves the temp file open and the name set, so editing can go on.
    EXPECT_GE(tmpfd, 0);
    EXPECT_STREQ(origname.fullpath, path.c_str());
    o_autowrite[0] = 1;
    // With autowrite the changes are saved first, and then the buffer is given up without a bang.
    EXPECT_TRUE(tmpabort(false));
    EXPECT_EQ(read_file(path), "xa\n");
    EXPECT_STREQ(prevorig.fullpath, path.c_str());
    EXPECT_EQ(prevline, 1);
    EXPECT_EQ(origname.fullpath, nullptr);
    EXPECT_EQ(viflags, 0u);
    EXPECT_EQ(nlines, 0);
    EXPECT_TRUE(tmpabort(false)) << "nothing to abandon";
}

TEST_F(Files, AbandoningWithBangDiscardsTheChanges) {
    std::string path = load(dir, "f", "a\n");
    edit(make_pos(1, 0), "x");
    EXPECT_TRUE(tmpabort(true));
    EXPECT_EQ(read_file(path), "a\n");
    load(dir, "g", "b\n");
    EXPECT_EQ(buffer_text(), "b\n");
}

TEST_F(Files, TmpendSavesWhenNeededThenAbandons) {
    std::string path = load(dir, "f", "a\n");
    edit(make_pos(1, 0), "x");
    EXPECT_TRUE(tmpend(false));
    EXPECT_EQ(read_file(path), "xa\n");
    EXPECT_EQ(tmpfd, -1);
}

TEST_F(Files, TmpendWithoutBangKeepsAFileThatCannotBeSaved) {
    tmpstart(nullptr);
    edit(make_pos(1, 0), "x");
    // There is no name to save under; without the bang the buffer stays open, with it the text is
    // dropped.
    EXPECT_FALSE(tmpend(false));
    EXPECT_GE(tmpfd, 0);
    EXPECT_TRUE(tmpend(true));
    EXPECT_EQ(tmpfd, -1);
}

// The fatal path writes unsaved text to the state folder before it ends the program.
TEST_F(Files, DeathtrapPreservesUnsavedTextAndRemovesTheTempFile) {
    std::string path = load(dir, "notes.txt", "first\nsecond\n");
    edit(make_pos(2, 0), "inserted\n");
    std::string state = dir.file("state");
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    test::ChildResult child = run_child([] { deathtrap(0); });
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(child.status, 9) << "a failure must not end with success";
    EXPECT_NE(child.output.find("-Finch died"), std::string::npos) << child.output;
    std::vector<std::filesystem::path> saved;
    for (auto &entry : std::filesystem::directory_iterator(state + "/quill")) {
        saved.push_back(entry.path());
    }
    ASSERT_EQ(saved.size(), 1u);
    // The name of the own file and a dot come first; the rest varies and is not checked.
    EXPECT_EQ(saved[0].filename().string().rfind("notes.txt.", 0), 0u) << saved[0];
    EXPECT_NE(child.output.find(saved[0].string()), std::string::npos) << child.output;
    EXPECT_EQ(read_file(saved[0]), "first\ninserted\nsecond\n");
    struct stat st;
    ASSERT_EQ(stat(saved[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The parent still holds the same name, though the child removed the file.
    EXPECT_NE(access(tmpname, F_OK), 0) << "the temp file is left behind";
    EXPECT_EQ(read_file(path), "first\nsecond\n");
}

TEST_F(Files, WhenNothingCanBePreservedTheTempFileIsKept) {
    load(dir, "f", "a\n");
    edit(make_pos(1, 0), "x");
    write_file(dir.file("plain"), "");
    setenv("XDG_STATE_HOME", dir.file("plain").c_str(), 1);  // not a folder
    test::ChildResult child = run_child([] { deathtrap(11); });
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(child.status, 11);
    EXPECT_NE(child.output.find("-Finch had a segmentation violation"), std::string::npos);
    EXPECT_NE(child.output.find(tmpname), std::string::npos) << child.output;
    // The temp file is then the one place that still holds the edit, so it is kept and named in
    // the output.
    EXPECT_EQ(access(tmpname, F_OK), 0);
}

TEST_F(Files, ATerminateSignalTakesTheFatalPath) {
    load(dir, "f", "a\n");
    edit(make_pos(1, 0), "x");
    std::string state = dir.file("state");
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    // Raised as a real signal, so this also covers the installing of the handler.
    test::ChildResult child = run_child([] { raise(SIGTERM); });
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(child.status, 15);
    EXPECT_NE(child.output.find("-Finch was terminated"), std::string::npos) << child.output;
    EXPECT_TRUE(std::filesystem::exists(state + "/quill"));
}

TEST_F(Files, AShortReadOfATextBlockIsReportedAndEditingGoesOn) {
    load(dir, "f", std::string(1500, 'a') + "\n" + std::string(1500, 'b') + "\n");
    blk_drop_cache();
    ASSERT_EQ(ftruncate(tmpfd, static_cast<off_t>(hdr.n[2]) * BLKSIZE + 100), 0);
    msg_history_clear();
    EXPECT_EQ(std::string(fetchline(1)), std::string(1500, 'a'));
    EXPECT_TRUE(msg_history().empty());
    fetchline(2);
    EXPECT_EQ(msg_history(), Messages{"Error reading back from tmp file!"});
}

TEST_F(Files, AFailingTempFileWriteIsFatalAndPreservesTheText) {
    load(dir, "f", "one\ntwo\n");
    o_sync[0] = 0;
    add(make_pos(2, 0), "added\n");  // outside a change the block stays in the cache
    // Set by hand, as the edit above ran without beforedo and afterdo.
    viflags |= FILE_MODIFIED;
    std::string state = dir.file("state");
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    test::ChildResult child = run_child([] {
        std::signal(SIGXFSZ, SIG_IGN);
        // Only the header and the name block fit: any text block written fails.
        struct rlimit limit = {2 * BLKSIZE, 2 * BLKSIZE};
        setrlimit(RLIMIT_FSIZE, &limit);
        blksync();
    });
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(child.status, 9);
    EXPECT_NE(child.output.find("Trouble writing to tmp file"), std::string::npos) << child.output;
    std::vector<std::filesystem::path> saved;
    for (auto &entry : std::filesystem::directory_iterator(state + "/quill")) {
        saved.push_back(entry.path());
    }
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(read_file(saved[0]), "one\nadded\ntwo\n") << "the unwritten block is preserved";
}

// The temp file is never opened again by name: a temp cleaner that removes the name changes
// nothing for the edit, and the fatal path still preserves the text from the open file.
TEST_F(Files, ATempFileWhoseNameWasRemovedServesTheWholeEdit) {
    std::string path = load(dir, "f", "one\ntwo\n");
    std::string state = dir.file("state");
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    test::ChildResult child = run_child([&] {
        // On a POSIX system an open file outlives its name and is reached through the descriptor.
        unlink(tmpname);
        o_sync[0] = 1;
        for (int i = 0; i < 3; i++) {
            edit(make_pos(1, 0), "added\n");
            blksync();
            sync();
        }
        if (!tmpsave(nullptr, false)) {
            std::_Exit(3);
        }
        edit(make_pos(1, 0), "unsaved\n");
        deathtrap(SIGTERM);
    });
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(child.status, SIGTERM) << child.output;
    EXPECT_EQ(read_file(path), "added\nadded\nadded\none\ntwo\n");
    std::vector<std::filesystem::path> saved;
    for (auto &entry : std::filesystem::directory_iterator(state + "/quill")) {
        saved.push_back(entry.path());
    }
    ASSERT_EQ(saved.size(), 1u) << child.output;
    // The saved file has three added lines; the unsaved one is found in the preserved text alone.
    EXPECT_EQ(read_file(saved[0]), "unsaved\nadded\nadded\nadded\none\ntwo\n");
}

// A line of 100 KB without a newline is cut into pieces of 80 characters, packed into blocks
// like any other lines; the last piece is what remains once it fits a block.
TEST_F(Files, TheCutPiecesOfALongLineArePackedIntoBlocks) {
    std::string line;
    for (int i = 0; i < 100000; i++) {
        line += static_cast<char>('a' + i % 26);
    }
    msg_history_clear();
    load(dir, "minified", line);
    Messages messages = msg_history();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Newline characters have been inserted to break up long lines"),
              messages.end());
    std::vector<std::string> lines = test::buffer_lines();
    ASSERT_GT(lines.size(), 2u);
    std::string joined;
    for (std::size_t i = 0; i + 1 < lines.size(); i++) {
        EXPECT_EQ(lines[i].size(), 80u) << "piece " << i;
        joined += lines[i];
    }
    EXPECT_LT(lines.back().size(), 2047u);
    // The last cut was still needed: after 1224 pieces 100000 - 97920 = 2080 bytes are left, after
    // 1225 it is 2000, which fits.
    EXPECT_GT(lines.back().size() + 80, 2046u) << "the last piece is cut no further";
    EXPECT_EQ(joined + lines.back(), line);
    // A piece takes 81 bytes with its newline, so 25 go into a block and 1225 pieces need about
    // 49. One block for each line would be over 1200.
    EXPECT_LT(test::blocks_in_use(), 60) << "pieces share blocks";
    EXPECT_TRUE(test::store_consistent());
}

}  // namespace
}  // namespace quill
