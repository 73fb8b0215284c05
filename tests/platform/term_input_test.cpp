#include "platform/term_input.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/cp1252.h"
#include "platform/keywait.h"

namespace quill {
namespace {

std::string modifier_prefix(unsigned modifiers) {
    std::string prefix;
    if (modifiers & TERM_CTRL) {
        prefix += "C-";
    }
    if (modifiers & TERM_ALT) {
        prefix += "A-";
    }
    if (modifiers & TERM_SHIFT) {
        prefix += "S-";
    }
    return prefix;
}

std::string key_name(TermKey key) {
    static const char *const names[] = {"none", "up",   "down", "left", "right", "home",
                                        "end",  "pgup", "pgdn", "ins",  "del",   "backtab"};
    int n = static_cast<int>(key);
    if (key >= TermKey::f1) {
        return "F" + std::to_string(n - static_cast<int>(TermKey::f1) + 1);
    }
    return names[n];
}

// One line per event: "key C-up", "char x", "char A-f", "mouse press 0 at 3,4", "paste ...".
std::string describe(const TermEvent &e) {
    switch (e.kind) {
    case TermEventKind::character: {
        char32_t c = e.character;
        std::string shown = c == 27    ? "<esc>"
                            : c < 32   ? "^" + std::string(1, char(c + 64))
                            : c >= 127 ? "\\x" + std::to_string(static_cast<unsigned>(c))
                                       : std::string(1, char(c));
        return "char " + modifier_prefix(e.modifiers) + shown;
    }
    case TermEventKind::key:
        return "key " + modifier_prefix(e.modifiers) + key_name(e.key);
    case TermEventKind::mouse: {
        static const char *const actions[] = {"press", "release", "move", "wheel"};
        std::string what = actions[static_cast<int>(e.action)];
        std::string detail =
            e.action == TermMouseAction::wheel ? std::to_string(e.wheel) : std::to_string(e.button);
        return "mouse " + modifier_prefix(e.modifiers) + what + " " + detail + " at " +
               std::to_string(e.column) + "," + std::to_string(e.row);
    }
    case TermEventKind::paste:
        return "paste [" + e.text + "]";
    }
    return "?";
}

// Feeds the pieces one after another, collecting events; after the last piece the wait runs
// out when expire is set.
std::vector<std::string> decode(TermInputDecoder &decoder, const std::vector<std::string> &pieces,
                                bool expire) {
    std::vector<std::string> events;
    TermEvent event;
    for (const std::string &piece : pieces) {
        decoder.feed(piece.data(), piece.size());
        while (decoder.next(&event)) {
            events.push_back(describe(event));
        }
    }
    if (expire) {
        decoder.expire();
        while (decoder.next(&event)) {
            events.push_back(describe(event));
        }
    }
    return events;
}

struct Case {
    std::vector<std::string> pieces;    // bytes as they arrive
    std::vector<std::string> expected;  // the events
    bool expire = true;                 // the wait runs out at the end
};

void run_cases(TermInputDecoder &decoder, const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        std::string shown;
        for (const std::string &piece : c.pieces) {
            shown += "|" + piece;
        }
        SCOPED_TRACE(shown);
        decoder.reset();
        EXPECT_EQ(decode(decoder, c.pieces, c.expire), c.expected);
    }
}

TEST(TermInput, XtermKeysWithTheirModifiers) {
    TermInputDecoder decoder;
    run_cases(decoder,
              {
                  {{"\033[A\033[B\033[C\033[D"}, {"key up", "key down", "key right", "key left"}},
                  {{"\033OA\033OH\033OF"}, {"key up", "key home", "key end"}},
                  {{"\033[1;5A\033[1;2D\033[1;3C\033[1;6H"},
                   {"key C-up", "key S-left", "key A-right", "key C-S-home"}},
                  {{"\033[5~\033[6;5~\033[2~\033[3;2~\033[1~\033[4~\033[7~\033[8~"},
                   {"key pgup", "key C-pgdn", "key ins", "key S-del", "key home", "key end",
                    "key home", "key end"}},
                  {{"\033OP\033OS\033[15~\033[17~\033[21~\033[23~\033[24~"},
                   {"key F1", "key F4", "key F5", "key F6", "key F10", "key F11", "key F12"}},
                  {{"\033[1;2P\033[15;5~\033[24;2~\033O5Q"},
                   {"key S-F1", "key C-F5", "key S-F12", "key C-F2"}},
                  {{"\033[Z"}, {"key backtab"}},
                  // Unknown sequences are dropped, never typed as commands.
                  {{"\033[99~x\033[?1;2c\033[31Ty"}, {"char x", "char y"}},
                  // Extended key reports of characters with modifiers.
                  {{"\033[97;5u\033[102;3u"}, {"char ^A", "char A-f"}},
              });
}

TEST(TermInput, TheDescriptionsKeyStringsWin) {
    TermInputDecoder decoder;
    TermKey f1 = TermKey::f1;
    decoder.set_key_strings({
        {"\033[[A", f1, 0},  // a console's F1, a prefix of nothing xterm knows
        {"\033[2$", TermKey::insert, TERM_SHIFT},
        {"\033Oa", TermKey::up, TERM_CTRL},
        {"\033[A", TermKey::down, 0},  // an odd terminal: the description decides
        {"x", TermKey::left, 0},       // not an Escape sequence: left to be a character
    });
    run_cases(decoder,
              {
                  {{"\033[[A\033[2$\033Oa\033[A"}, {"key F1", "key S-ins", "key C-up", "key down"}},
                  {{"\033[", "[", "A"}, {"key F1"}, false},
                  {{"x"}, {"char x"}},
              });
}

TEST(TermInput, EscapeAltAndSplitSequences) {
    TermInputDecoder decoder;
    run_cases(
        decoder,
        {
            // A lone Escape waits, then is the Escape key; it is never swallowed.
            {{"\033"}, {}, false},
            {{"\033"}, {"char <esc>"}},
            {{"\033\033"}, {"char <esc>", "char <esc>"}},
            {{"\033", "x"}, {"char A-x"}},  // Alt+x: the letter came within the wait
            {{"\033f\033F"}, {"char A-f", "char A-F"}},
            // Only letters go with Alt: Escape typed quickly before another key stays Escape.
            {{"\033:wq\0339"},
             {"char <esc>", "char :", "char w", "char q", "char <esc>", "char 9"}},
            {{"\033O"}, {"char A-O"}},
            {{"\033["}, {"char <esc>", "char ["}},
            {{"\033[1;"}, {"char <esc>", "char [", "char 1", "char ;"}},
            {{"\033[1;5\001"}, {"char <esc>", "char [", "char 1", "char ;", "char 5", "char ^A"}},
            // A sequence arriving in pieces is one key.
            {{"\033", "[", "1;", "5", "A"}, {"key C-up"}, false},
            {{"\033[1", ";2D"}, {"key S-left"}, false},
            {{"a\rb\177\032\003"},
             {"char a", "char ^M", "char b", "char \\x127", "char ^Z", "char ^C"}},
            {{"\033", "\033[A"}, {"char <esc>", "key up"}},
        });
}

TEST(TermInput, CharactersComeOutAsUnicodeCharacters) {
    TermInputDecoder decoder;
    run_cases(decoder,
              {
                  {{"\xc3\xa9"}, {"char \\x233"}},       // e acute
                  {{"\xe2\x82\xac"}, {"char \\x8364"}},  // the euro sign
                  {{"\xe2\x82", "\xac"}, {"char \\x8364"}, false},
                  {{"\xe4\xb8\xad"}, {"char \\x20013"}},       // a CJK ideograph
                  {{"\xf0\x9f\x98\x80"}, {"char \\x128512"}},  // an emoji
                  {{"\xff\xc3("},
                   {"char \\x255", "char \\x195", "char ("}},  // not UTF-8: code page characters
                  {{"\x80"}, {"char \\x8364"}},
                  {{"\xc3"}, {"char \\x195"}},  // cut short and the wait ran out
                  {{"\033\xc3\xa9"}, {"char <esc>", "char \\x233"}},
              });
    decoder.set_utf8(false);
    run_cases(decoder, {{{"\xc3\xa9"}, {"char \\x195", "char \\x169"}}});

    for (int byte = 0; byte < 256; byte++) {
        char32_t code = cp1252_to_unicode(static_cast<unsigned char>(byte));
        if (code != 0) {
            EXPECT_EQ(unicode_to_cp1252(code), byte) << byte;
        }
    }
    EXPECT_EQ(cp1252_to_unicode(0x80), U'\u20AC');
    EXPECT_EQ(cp1252_to_unicode(0x9F), U'\u0178');
    EXPECT_EQ(cp1252_to_unicode(0x81), 0u);
    EXPECT_EQ(cp1252_to_unicode(0xE9), U'\u00E9');
    EXPECT_EQ(unicode_to_cp1252(0x81), -1);
    EXPECT_EQ(unicode_to_cp1252(0x4E2D), -1);
}

TEST(TermInput, MouseReports) {
    TermInputDecoder decoder;
    run_cases(
        decoder,
        {
            {{"\033[<0;5;3M\033[<32;6;3M\033[<0;7;4m"},
             {"mouse press 0 at 4,2", "mouse move 0 at 5,2", "mouse release 0 at 6,3"}},
            {{"\033[<64;1;1M\033[<65;10;20M"}, {"mouse wheel -1 at 0,0", "mouse wheel 1 at 9,19"}},
            {{"\033[<2;1;1M\033[<18;2;2M\033[<35;3;3M"},
             {"mouse press 2 at 0,0", "mouse C-press 2 at 1,1", "mouse move -1 at 2,2"}},
            {{"\033[<0;300;100M"}, {"mouse press 0 at 299,99"}},  // beyond the byte form's reach
            {{"\033[<0;5", ";3M"}, {"mouse press 0 at 4,2"}, false},
            // Malformed reports and sideways wheels are dropped.
            {{"\033[<0;0;3M\033[<1;2M\033[<66;1;1Mz"}, {"char z"}},
            // The older byte form: release names no button, so the last pressed one is taken.
            {{"\033[M !!\033[M@\"!\033[M#\"!"},
             {"mouse press 0 at 0,0", "mouse move 0 at 1,0", "mouse release 0 at 1,0"}},
            {{"\033[M`!!\033[Ma!!"}, {"mouse wheel -1 at 0,0", "mouse wheel 1 at 0,0"}},
            {{"\033[M ", "!!"}, {"mouse press 0 at 0,0"}, false},
        });
}

TEST(TermInput, APasteArrivesWhole) {
    TermInputDecoder decoder;
    run_cases(
        decoder,
        {
            {{"\033[200~dd:q!\r\033[201~x"}, {"paste [dd:q!\n]", "char x"}},
            {{"\033[200~one\r\ntwo\rthree\033[201~"}, {"paste [one\ntwo\nthree]"}},
            // In pieces, with the end mark split, and with sequences inside taken as text.
            {{"\033[20", "0~a\033[A", "b\033[2", "01~"}, {"paste [a\033[Ab]"}, false},
            {{"\033[200~caf\xc3\xa9 \xe6\x97\xa5\033[201~"}, {"paste [caf\xc3\xa9 \xe6\x97\xa5]"}},
            {{"\033[200~caf\xe9\033[201~"}, {"paste [caf\xc3\xa9]"}},  // a stray byte
            {{"\033[200~\033[201~"}, {"paste []"}},
            // A paste whose end never comes ends when the wait runs out.
            {{"\033[200~lost end\033[20"}, {"paste [lost end\033[20]"}},
        });
    decoder.reset();
    std::string start = "\033[200~abc";
    decoder.feed(start.data(), start.size());
    TermEvent event;
    EXPECT_FALSE(decoder.next(&event));
    EXPECT_TRUE(decoder.in_paste());
}

TEST(TermInput, TheWaitAfterAnEscapeIsEscdelay) {
    struct Case {
        const char *value;  // null: unset
        int ms;
    };
    const Case cases[] = {{nullptr, 25}, {"", 25},    {"0", 0},   {"100", 100}, {"1000", 1000},
                          {"abc", 25},   {"10x", 25}, {"-5", 25}, {"99999", 25}};
    const char *before = std::getenv("ESCDELAY");
    std::string kept = before != nullptr ? before : "";
    for (const Case &c : cases) {
        if (c.value == nullptr) {
            unsetenv("ESCDELAY");
        } else {
            setenv("ESCDELAY", c.value, 1);
        }
        EXPECT_EQ(desktop_key_wait_ms(), c.ms) << (c.value != nullptr ? c.value : "(unset)");
    }
    if (before != nullptr) {
        setenv("ESCDELAY", kept.c_str(), 1);
    } else {
        unsetenv("ESCDELAY");
    }
}

}  // namespace
}  // namespace quill
