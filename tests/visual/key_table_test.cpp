/*
 * Compares the visual key table with a second, hand-written copy of it, so that a change to an
 * entry must be made in both places to pass. Each expected row names a plain function, and
 * handler_of turns it into the form the table must hold for that kind of arguments. The test first
 * walks the rows, marking each code as listed while it compares the entry, and then requires the
 * codes left unmarked to be empty. A key is therefore checked whether it is in use or not.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "term/tio.h"
#include "visual/move1.h"
#include "visual/move2.h"
#include "visual/move3.h"
#include "visual/move4.h"
#include "visual/move5.h"
#include "visual/vcmd.h"
#include "visual/vi.h"

// The visual key table checked row by row against the rows as they must be: the handler, the
// kind of arguments the loop gathers, the context of the extra key and the flags.
namespace quill {
namespace {

// The handler an entry of kind must hold for F: F itself, or the adapter that gives F the kind's
// form.
template <auto F>
ViHandler handler_of(unsigned char kind) {
    using Type = decltype(F);
    // (LINEPOS, long) and (LINEPOS, LINEPOS) may be one type: the kind tells them apart.
    if constexpr (std::is_same_v<Type, LINEPOS (*)(LINEPOS, long)>) {
        // Both arms must compile for this type, since kind is known only at run time. A motion
        // listed as ARG_CURSOR is held through counted<F>. With another kind, such as
        // ARG_OPERATOR, the same type means a function on a range, and F is held as it is.
        return kind == ARG_CURSOR ? ViHandler(counted<F>) : ViHandler(F);
    } else if constexpr (std::is_same_v<Type, LINEPOS (*)(LINEPOS, long, int)>) {
        // The extra int parameter allows two uses. Under ARG_KEY the function is held directly;
        // under ARG_CURSOR it has to go through keyed<F>, and expecting the bare function there
        // would make a correct entry fail.
        return kind == ARG_CURSOR ? ViHandler(keyed<F>) : ViHandler(F);
    } else {
        // Other signatures have a single form, so kind plays no part and F converts to ViHandler
        // by itself. A function whose type ViHandler does not accept stops compilation here.
        return F;
    }
}

// Compares two handlers only through the member that belongs to kind, because that is the one the
// handler was set up for. Adapters compare equal because the same template instance has one
// address throughout the program, so counted<F> named here and in the table is the same function.
// A new kind with a handler form of its own needs a case here, or it falls to the default.
bool same_handler(const ViHandler &a, const ViHandler &b, unsigned char kind) {
    switch (kind) {
    case ARG_CURSOR:
        return a.cursor == b.cursor;
    case ARG_KEY:
    // Both kinds hold a function in the key form; the row for the double quote is the one that
    // uses ARG_KEY_KEEP.
    case ARG_KEY_KEEP:
        return a.key == b.key;
    case ARG_LINE:
        return a.line == b.line;
    case ARG_WORD:
        return a.word == b.word;
    case ARG_OPERATOR:
    // C and c share v_change, and D and d share v_delete. The kinds differ only in how the range
    // is found, so the same member is compared.
    case ARG_TO_EOL:
        return a.range == b.range;
    // Takes ARG_NONE and also the digit kinds. For the digits both sides have no handler, so the
    // comparison is null with null.
    default:
        return a.none == b.none;
    }
}

// One expected entry of the table. Handler and kind belong together: the same function can need a
// different form under another kind.
struct KeyRow {
    // Index into vi_keys and into the test's array of 128 flags, so it must stay within 0 to 127.
    int code;
    // A function rather than a finished ViHandler, because the form depends on the kind; the test
    // calls it with the kind of the same row.
    ViHandler (*handler)(unsigned char kind);  // null: the entry has none
    unsigned char kind;
    // Zero does not mean that no key is read: Z and z are ARG_KEY rows with context 0. Whether a
    // key is gathered is told by kind.
    int context;  // KC_* of the extra key, 0 for none
    // Compared as a whole, so an extra flag in the table fails just as a lost one does.
    std::uint16_t flags;
};

// Names the instance of handler_of for f without calling it, so a row stores its address. It is
// undefined again right after the table.
#define HANDLER(f) handler_of<f>

// Rows stand in ascending order of code, which the test does not depend on. A code left out is a
// claim that the key is unused: between 45 and 47 the dot is missing, and so are g (103) and q
// (113). Giving such a key a command means adding a row here. The key 0 has its own kind and the
// MOVE flag, since it can be a motion as well as a digit, while 1 to 9 are digits only and lack
// that flag. A code listed twice would have both rows checked against the same entry.
const KeyRow KEY_ROWS[] = {
    {1, HANDLER(m_wsrch), ARG_WORD, 0, MOVE | JUMP | IN_VISIBLE},                       // ^A
    {2, HANDLER(m_scroll), ARG_CURSOR, 0, TO_FRONT | IN_VISIBLE},                       // ^B
    {4, HANDLER(m_scroll), ARG_CURSOR, 0, KEEP_COL | IN_VISIBLE},                       // ^D
    {5, HANDLER(m_scroll), ARG_CURSOR, 0, KEEP_COL | IN_VISIBLE},                       // ^E
    {6, HANDLER(m_scroll), ARG_CURSOR, 0, TO_FRONT | IN_VISIBLE},                       // ^F
    {7, HANDLER(v_status), ARG_NONE, 0, 0},                                             // ^G
    {8, HANDLER(m_left), ARG_CURSOR, 0, MOVE | IN_VISIBLE},                             // ^H
    {10, HANDLER(m_updnto), ARG_CURSOR, 0, MOVE | INCLUSIVE | LINE_MODE | IN_VISIBLE},  // ^J
    {12, HANDLER(v_redraw), ARG_NONE, 0, IN_VISIBLE},                                   // ^L
    {13, HANDLER(m_updnto), ARG_CURSOR, 0,
     MOVE | TO_FRONT | INCLUSIVE | LINE_MODE | IN_VISIBLE},  // ^M
    {14, HANDLER(m_updnto), ARG_CURSOR, 0,
     MOVE | INCLUSIVE | LINE_MODE | KEEP_COL | IN_VISIBLE},  // ^N
    {16, HANDLER(m_updnto), ARG_CURSOR, 0,
     MOVE | INCLUSIVE | LINE_MODE | KEEP_COL | IN_VISIBLE},                         // ^P
    {18, HANDLER(v_redraw), ARG_NONE, 0, IN_VISIBLE},                               // ^R
    {20, HANDLER(v_pop), ARG_CURSOR, 0, 0},                                         // ^T
    {21, HANDLER(m_scroll), ARG_CURSOR, 0, KEEP_COL | IN_VISIBLE},                  // ^U
    {24, HANDLER(m_tocol), ARG_CURSOR, 0, MOVE | JUMP | IN_VISIBLE},                // ^X
    {25, HANDLER(m_scroll), ARG_CURSOR, 0, KEEP_COL | IN_VISIBLE},                  // ^Y
    {29, HANDLER(v_tag), ARG_WORD, 0, 0},                                           // ^]
    {30, HANDLER(v_switch), ARG_CURSOR, 0, TO_FRONT},                               // ^^
    {31, HANDLER(m_row), ARG_CURSOR, 0, MOVE | INCLUSIVE | KEEP_COL | IN_VISIBLE},  // ^_
    {32, HANDLER(m_right), ARG_CURSOR, 0, MOVE | INCLUSIVE | IN_VISIBLE},           // space
    {33, HANDLER(v_filter), ARG_OPERATOR, 0, TO_FRONT | INCLUSIVE | LINE_MODE | IN_VISIBLE},  // !
    {34, HANDLER(v_selcut), ARG_KEY_KEEP, KC_BUFFER, AFTER_OP | IN_VISIBLE},                  // "
    {35, HANDLER(v_increment), ARG_WORD, 0, DOT},                                             // #
    {36, HANDLER(m_rear), ARG_CURSOR, 0, MOVE | INCLUSIVE | IN_VISIBLE},                      // $
    {37, HANDLER(m_match), ARG_CURSOR, 0, MOVE | INCLUSIVE | IN_VISIBLE},                     // %
    {38, HANDLER(v_again), ARG_OPERATOR, 0, INCLUSIVE | LINE_MODE | KEEP_COL | DOT},          // &
    {39, HANDLER(m_tomark), ARG_KEY, KC_MARK,
     MOVE | TO_FRONT | INCLUSIVE | LINE_MODE | JUMP | IN_VISIBLE},  // '
    {40, HANDLER(m_sentence), ARG_CURSOR, 0, MOVE | IN_VISIBLE},    // (
    {41, HANDLER(m_sentence), ARG_CURSOR, 0, MOVE | IN_VISIBLE},    // )
    {42, HANDLER(v_errlist), ARG_CURSOR, 0, TO_FRONT | JUMP},       // *
    {43, HANDLER(m_updnto), ARG_CURSOR, 0,
     MOVE | TO_FRONT | INCLUSIVE | LINE_MODE | IN_VISIBLE},              // +
    {44, HANDLER(m__ch), ARG_CURSOR, 0, MOVE | INCLUSIVE | IN_VISIBLE},  // ,
    {45, HANDLER(m_updnto), ARG_CURSOR, 0,
     MOVE | TO_FRONT | INCLUSIVE | LINE_MODE | IN_VISIBLE},              // -
    {47, HANDLER(m_fsrch), ARG_LINE, 0, MOVE | JUMP | IN_VISIBLE},       // /
    {48, nullptr, ARG_ZERO, 0, MOVE | AFTER_OP | IN_VISIBLE},            // 0
    {49, nullptr, ARG_DIGIT, 0, AFTER_OP | IN_VISIBLE},                  // 1
    {50, nullptr, ARG_DIGIT, 0, AFTER_OP | IN_VISIBLE},                  // 2
    {51, nullptr, ARG_DIGIT, 0, AFTER_OP | IN_VISIBLE},                  // 3
    {52, nullptr, ARG_DIGIT, 0, AFTER_OP | IN_VISIBLE},                  // 4
    {53, nullptr, ARG_DIGIT, 0, AFTER_OP | IN_VISIBLE},                  // 5
    {54, nullptr, ARG_DIGIT, 0, AFTER_OP | IN_VISIBLE},                  // 6
    {55, nullptr, ARG_DIGIT, 0, AFTER_OP | IN_VISIBLE},                  // 7
    {56, nullptr, ARG_DIGIT, 0, AFTER_OP | IN_VISIBLE},                  // 8
    {57, nullptr, ARG_DIGIT, 0, AFTER_OP | IN_VISIBLE},                  // 9
    {58, HANDLER(v_1ex), ARG_LINE, 0, IN_VISIBLE},                       // :
    {59, HANDLER(m__ch), ARG_CURSOR, 0, MOVE | INCLUSIVE | IN_VISIBLE},  // ;
    {60, HANDLER(v_lshift), ARG_OPERATOR, 0,
     TO_FRONT | INCLUSIVE | LINE_MODE | DOT | IN_VISIBLE},  // <
    {61, HANDLER(v_reformat), ARG_OPERATOR, 0,
     TO_FRONT | INCLUSIVE | LINE_MODE | DOT | IN_VISIBLE},  // =
    {62, HANDLER(v_rshift), ARG_OPERATOR, 0,
     TO_FRONT | INCLUSIVE | LINE_MODE | DOT | IN_VISIBLE},                        // >
    {63, HANDLER(m_bsrch), ARG_LINE, 0, MOVE | JUMP | IN_VISIBLE},                // ?
    {64, HANDLER(v_at), ARG_KEY, KC_BUFFER, 0},                                   // @
    {65, HANDLER(v_insert), ARG_CURSOR, 0, DOT},                                  // A
    {66, HANDLER(m_bword), ARG_CURSOR, 0, MOVE | IN_VISIBLE},                     // B
    {67, HANDLER(v_change), ARG_TO_EOL, 0, DOT},                                  // C
    {68, HANDLER(v_delete), ARG_TO_EOL, 0, DOT},                                  // D
    {69, HANDLER(m_eword), ARG_CURSOR, 0, MOVE | INCLUSIVE | IN_VISIBLE},         // E
    {70, HANDLER(m__Fch), ARG_KEY, KC_DEST_CHAR, MOVE | INCLUSIVE | IN_VISIBLE},  // F
    {71, HANDLER(m_updnto), ARG_CURSOR, 0,
     MOVE | TO_FRONT | INCLUSIVE | LINE_MODE | JUMP | IN_VISIBLE},                              // G
    {72, HANDLER(m_row), ARG_CURSOR, 0, MOVE | TO_FRONT | INCLUSIVE | LINE_MODE | IN_VISIBLE},  // H
    {73, HANDLER(v_insert), ARG_CURSOR, 0, DOT},                                                // I
    {74, HANDLER(v_join), ARG_CURSOR, 0, DOT},                                                  // J
    {75, HANDLER(v_keyword), ARG_WORD, 0, 0},                                                   // K
    {76, HANDLER(m_row), ARG_CURSOR, 0, MOVE | TO_FRONT | INCLUSIVE | LINE_MODE | IN_VISIBLE},  // L
    {77, HANDLER(m_row), ARG_CURSOR, 0, MOVE | TO_FRONT | INCLUSIVE | LINE_MODE | IN_VISIBLE},  // M
    {78, HANDLER(m_nsrch), ARG_CURSOR, 0, MOVE | JUMP | IN_VISIBLE},                            // N
    {79, HANDLER(v_insert), ARG_CURSOR, 0, DOT},                                                // O
    {80, HANDLER(v_paste), ARG_CURSOR, 0, DOT},                                                 // P
    {81, HANDLER(v_quit), ARG_NONE, 0, 0},                                                      // Q
    {82, HANDLER(v_overtype), ARG_CURSOR, 0, DOT},                                              // R
    {83, HANDLER(v_change), ARG_OPERATOR, 0, DOT},                                              // S
    {84, HANDLER(m__Tch), ARG_KEY, KC_DEST_CHAR, MOVE | INCLUSIVE | IN_VISIBLE},                // T
    {85, HANDLER(v_undoline), ARG_CURSOR, 0, TO_FRONT},                                         // U
    {86, HANDLER(v_start), ARG_CURSOR, 0, INCLUSIVE | LINE_MODE | IN_VISIBLE},                  // V
    {87, HANDLER(m_fword), ARG_CURSOR, 0, MOVE | INCLUSIVE | WORD_END | IN_VISIBLE},            // W
    {88, HANDLER(v_xchar), ARG_CURSOR, 0, DOT},                                                 // X
    {89, HANDLER(v_yank), ARG_OPERATOR, 0, KEEP_COL},                                           // Y
    {90, HANDLER(v_xit), ARG_KEY, 0, 0},                                                        // Z
    {91, HANDLER(m_paragraph), ARG_CURSOR, 0, MOVE | LINE_MODE | JUMP | IN_VISIBLE},            // [
    {92, HANDLER(v_popup), ARG_OPERATOR, 0, IN_VISIBLE},                              // backslash
    {93, HANDLER(m_paragraph), ARG_CURSOR, 0, MOVE | LINE_MODE | JUMP | IN_VISIBLE},  // ]
    {94, HANDLER(m_front), ARG_CURSOR, 0, MOVE | IN_VISIBLE},                         // ^
    {95, HANDLER(m_updnto), ARG_CURSOR, 0, MOVE | TO_FRONT | INCLUSIVE | LINE_MODE},  // _
    {96, HANDLER(m_tomark), ARG_KEY, KC_MARK, MOVE | JUMP | IN_VISIBLE},              // backquote
    {97, HANDLER(v_insert), ARG_CURSOR, 0, DOT},                                      // a
    {98, HANDLER(m_bword), ARG_CURSOR, 0, MOVE | IN_VISIBLE},                         // b
    {99, HANDLER(v_change), ARG_OPERATOR, 0, DOT | IN_VISIBLE},                       // c
    {100, HANDLER(v_delete), ARG_OPERATOR, 0, DOT | IN_VISIBLE},                      // d
    {101, HANDLER(m_eword), ARG_CURSOR, 0, MOVE | INCLUSIVE | IN_VISIBLE},            // e
    {102, HANDLER(m_fch), ARG_KEY, KC_DEST_CHAR, MOVE | INCLUSIVE | IN_VISIBLE},      // f
    {104, HANDLER(m_left), ARG_CURSOR, 0, MOVE | IN_VISIBLE},                         // h
    {105, HANDLER(v_insert), ARG_CURSOR, 0, DOT},                                     // i
    {106, HANDLER(m_updnto), ARG_CURSOR, 0,
     MOVE | INCLUSIVE | LINE_MODE | KEEP_COL | IN_VISIBLE},  // j
    {107, HANDLER(m_updnto), ARG_CURSOR, 0,
     MOVE | INCLUSIVE | LINE_MODE | KEEP_COL | IN_VISIBLE},                            // k
    {108, HANDLER(m_right), ARG_CURSOR, 0, MOVE | INCLUSIVE | IN_VISIBLE},             // l
    {109, HANDLER(v_mark), ARG_KEY, KC_MARK, 0},                                       // m
    {110, HANDLER(m_nsrch), ARG_CURSOR, 0, MOVE | JUMP | IN_VISIBLE},                  // n
    {111, HANDLER(v_insert), ARG_CURSOR, 0, DOT},                                      // o
    {112, HANDLER(v_paste), ARG_CURSOR, 0, DOT},                                       // p
    {114, HANDLER(v_replace), ARG_KEY, KC_REPLACE_ONE, DOT},                           // r
    {115, HANDLER(v_subst), ARG_CURSOR, 0, DOT},                                       // s
    {116, HANDLER(m_tch), ARG_KEY, KC_DEST_CHAR, MOVE | INCLUSIVE | IN_VISIBLE},       // t
    {117, HANDLER(v_undo), ARG_CURSOR, 0, 0},                                          // u
    {118, HANDLER(v_start), ARG_CURSOR, 0, INCLUSIVE | IN_VISIBLE},                    // v
    {119, HANDLER(m_fword), ARG_CURSOR, 0, MOVE | INCLUSIVE | WORD_END | IN_VISIBLE},  // w
    {120, HANDLER(v_xchar), ARG_CURSOR, 0, DOT},                                       // x
    {121, HANDLER(v_yank), ARG_OPERATOR, 0, KEEP_COL | IN_VISIBLE},                    // y
    {122, HANDLER(m_z), ARG_KEY, 0, KEEP_COL | IN_VISIBLE},                            // z
    {123, HANDLER(m_paragraph), ARG_CURSOR, 0, MOVE | IN_VISIBLE},                     // {
    {124, HANDLER(m_tocol), ARG_CURSOR, 0, MOVE | JUMP | IN_VISIBLE},                  // |
    {125, HANDLER(m_paragraph), ARG_CURSOR, 0, MOVE | IN_VISIBLE},                     // }
    {126, HANDLER(v_ulcase), ARG_CURSOR, 0, DOT},                                      // ~
};

#undef HANDLER

// Failures are EXPECT, so one run reports all the differing keys, each with its code, instead of
// stopping at the first.
TEST(KeyTableRows, EachUsedKeyHasItsHandlerKindContextAndFlags) {
    bool listed[128] = {};
    for (const KeyRow &row : KEY_ROWS) {
        // Marked before the comparisons, so an entry that differs is reported once as wrong and
        // not again as unused.
        listed[row.code] = true;
        const ViKey &entry = vi_keys[row.code];
        // The kind is in the low four bits of args. The mask drops the rest, so a value of 0x35
        // would give kind 5.
        unsigned char kind = entry.args & 0x0F;
        EXPECT_EQ(kind, row.kind) << "key " << row.code;
        EXPECT_EQ(extra_key_context(entry), row.context) << "key " << row.code;
        EXPECT_EQ(entry.flags, row.flags) << "key " << row.code;
        // The expected form follows the kind of the row, not that of the entry, so a wrong kind in
        // the table cannot choose its own matching adapter. A row without a handler expects an
        // empty ViHandler.
        ViHandler expected = row.handler != nullptr ? row.handler(row.kind) : ViHandler();
        EXPECT_TRUE(same_handler(entry.handler, expected, row.kind)) << "key " << row.code;
    }
    // Needs the finished marks, so it runs after the loop over the rows. It covers codes 0 to 127,
    // the size of listed.
    for (int code = 0; code < 128; code++) {
        if (!listed[code]) {
            EXPECT_EQ(vi_keys[code].handler.none, nullptr) << "key " << code << " is not used";
            // Here args is compared without the mask, so a leftover in its upper bits fails too.
            EXPECT_EQ(vi_keys[code].args, 0) << "key " << code << " is not used";
            EXPECT_EQ(vi_keys[code].flags, 0) << "key " << code << " is not used";
        }
    }
}

}  // namespace
}  // namespace quill
