// The map, abbreviation, digraph and colour commands, and what mkexrc writes for them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ex/cmd2.h"
#include "ex/system_support.h"
#include "term/curses.h"
#include "term/tio.h"

namespace quill {
namespace {

class Maps : public test::ToolsTest {
protected:
    // The listing a command writes.
    std::string listing(const std::string &line) {
        // A listing goes to the screen and not to the messages run() returns. Clearing first
        // leaves the output of this command alone, so a find that fails really means "not listed".
        screen.clear();
        run(line);
        return screen;
    }
};

TEST_F(Maps, MapAndUnmapInTheirContexts) {
    load("text\n");
    EXPECT_TRUE(run("map x dd").empty());
    // The Ctrl-V (0x16) makes the escape (0x1b) behind it part of the mapped text. The listing
    // shows that escape as "^[".
    EXPECT_TRUE(run("map! jj \x16\x1b").empty());
    std::string command_maps = listing("map");
    EXPECT_NE(command_maps.find("x"), std::string::npos) << command_maps;
    EXPECT_NE(command_maps.find("dd"), std::string::npos) << command_maps;
    EXPECT_EQ(command_maps.find("jj"), std::string::npos) << "input maps are not command maps";
    std::string input_maps = listing("map!");
    EXPECT_NE(input_maps.find("jj"), std::string::npos) << input_maps;
    EXPECT_NE(input_maps.find("^["), std::string::npos) << "Ctrl-V kept the escape";
    run("unmap x");
    // Looks for the text "dd" and not the key, since a single "x" could turn up elsewhere in the
    // listing.
    EXPECT_EQ(listing("map").find("dd"), std::string::npos);
    run("unmap! jj");
    EXPECT_EQ(listing("map!").find("jj"), std::string::npos);
}

TEST_F(Maps, CtrlVMakesABlankPartOfTheKey) {
    load("text\n");
    // The key is "a b": Ctrl-V keeps the first blank from ending it. The two blanks after "b"
    // separate key and text, and the blank inside "c d" belongs to the text.
    run("map a\x16 b  c d");
    std::string maps = listing("map");
    EXPECT_NE(maps.find("a b"), std::string::npos) << maps;
    EXPECT_NE(maps.find("c d"), std::string::npos) << "the blanks after the key are skipped";
}

TEST_F(Maps, AbbreviationsAreListedApart) {
    load("text\n");
    run("abbreviate teh the");
    run("abbreviate! adn and");
    std::string plain = listing("abbreviate");
    EXPECT_NE(plain.find("teh"), std::string::npos) << plain;
    // Abbreviations and input maps both act on typed text, so a listing that mixed them would show
    // "teh" here.
    EXPECT_EQ(listing("map!").find("teh"), std::string::npos) << "an abbreviation is no map";
    std::string all = listing("abbreviate!");
    EXPECT_NE(all.find("adn"), std::string::npos) << all;
    run("unabbreviate teh");
    EXPECT_EQ(listing("abbreviate").find("teh"), std::string::npos);
}

TEST_F(Maps, FunctionKeysAreNamedByNumber) {
    load("text\n");
    EXPECT_EQ(first_message("map #1 dd"), "This terminal has no #1 key");
    EXPECT_EQ(first_message("map #3s x"), "This terminal has no #3s key");
    char f1[] = "\x1bOP", shifted[] = "\x1b[1;2Q";
    // The two sequences are local arrays, so the saved pointers must be put back before the test
    // returns, or FKEY would point at dead storage.
    char *saved1 = FKEY[1], *saved12 = FKEY[12];
    FKEY[1] = f1;
    FKEY[12] = shifted;
    EXPECT_TRUE(run("map #1 dd").empty());
    // A shifted key is stored ten places higher: 12 modulo 10 is key 2, and the "s" moves it to
    // FKEY[12]. It is therefore listed as "#2s".
    EXPECT_TRUE(run("map #12s yy").empty()) << "the number counts modulo 10";
    std::string maps = listing("map");
    EXPECT_NE(maps.find("#1 "), std::string::npos) << "listed under its name: " << maps;
    EXPECT_NE(maps.find("#2s"), std::string::npos) << maps;
    // The name is looked up through FKEY again, so the unmapping has to come before the old
    // pointers return.
    run("unmap #1");
    EXPECT_EQ(listing("map").find("#1 "), std::string::npos);
    FKEY[1] = saved1;
    FKEY[12] = saved12;
}

using Colors = test::ToolsTest;

TEST_F(Colors, TheFirstColourSetsNormalAndDerivesTheRest) {
    load("text\n");
    EXPECT_EQ(first_message("color"), "no colors have been set");
    run("color standout red");  // the first colour is always the normal one
    // A colour is one byte: the foreground in the low three bits, 0x08 for bright, the background
    // from 0x10 up and 0x80 for blinking. Red on black is 0x04, and exchanging the two gives 0x40.
    EXPECT_EQ(colors[0], 0x04);
    EXPECT_EQ(colors[1], 0x40) << "standout: foreground and background exchanged";
    EXPECT_EQ(colors[2], 0x0C) << "bold: the foreground made bright";
    EXPECT_EQ(colors[3], 0x07) << "quit: white on black";
    // The remaining roles get the same exchanged colours as standout.
    for (int role = 4; role < COLOR_ROLES; role++) {
        EXPECT_EQ(colors[role], 0x40) << role;
    }
    run("color bold bright white on blue");
    // Bright white is 0x0F and a blue background 0x10, together 0x1F.
    EXPECT_EQ(colors[2], 0x1F);
    EXPECT_EQ(colors[1], 0x40) << "the others are derived only once";
    run("color n blinking yellow cyan");
    // "n" is enough for "normal" and the word "on" may be left out. Blinking 0x80, cyan 0x30 and
    // yellow 0x0E make 0xBE.
    EXPECT_EQ(colors[0], 0x80 | 0x30 | 0x0E);
    screen.clear();
    run("color");
    EXPECT_NE(screen.find("color normal blinking yellow on cyan\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("color bold bright white on blue\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("color quit white on black\n"), std::string::npos) << screen;
    run("color visible gray");
    // Gray is 0x08 on the normal background 0x30, giving 0x38. The blinking of the normal colour
    // is not taken over.
    EXPECT_EQ(colors[7], 0x30 | 0x08) << "the background starts as the normal one's";
}

TEST_F(Colors, BadWordsChangeNothing) {
    load("text\n");
    EXPECT_EQ(first_message("color Red"), "Invalid color name: Red") << "words are exact";
    // "bright" only qualifies a foreground, so alone it leaves the required colour out.
    EXPECT_EQ(first_message("color bright"),
              "usage: color [when] [\"bright\"] [\"blinking\"] foreground [background]");
    // Still 0, the value before a colour is set: a refused command must not count as the first
    // colour and derive the others.
    EXPECT_EQ(colors[0], 0);
}

TEST_F(Colors, MkexrcWritesTheColours) {
    load("text\n");
    run("mkexrc " + dir.file("rc"));
    std::string empty = test::read_file(dir.file("rc"));
    EXPECT_EQ(empty.find("color "), std::string::npos) << "no colour set, none saved";
    run("color white blue");
    run("mkexrc " + dir.file("rc"));
    std::string saved = test::read_file(dir.file("rc"));
    EXPECT_NE(saved.find("color normal white on blue\n"), std::string::npos) << saved;
    // Derived colours are saved as well as the one that was set, written in the form the color
    // command reads: white on blue exchanged is blue on white.
    EXPECT_NE(saved.find("color standout blue on white\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("color visible blue on white\n"), std::string::npos) << saved;
}

}  // namespace
}  // namespace quill
