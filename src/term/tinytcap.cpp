#include "term/tinytcap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <termcap.h>

namespace quill {

namespace {

// The full description of the PC console; the keys send "#" and the key's scan code.
#define QUILL_ANSI_COMMON                                                                          \
    ":am:bs:ce=\033[K:cl=\033[2J::cm=\033[%i%d;%dH:co#80:do=\033[B:"                               \
    ":k1=#;:k2=#<:k3=#=:k4=#>:k5=#?:k6=#@:k7=#A:k8=#B:k9=#C:k0=#D:"                                \
    ":s1=#T:s2=#U:s3=#V:s4=#W:s5=#X:s6=#Y:s7=#Z:s8=#[:s9=#\\:s0=#]:"                               \
    ":c1=#^:c2=#_:c3=#`:c4=#a:c5=#b:c6=#c:c7=#d:c8=#e:c9=#f:c0=#g:"                                \
    ":a1=#h:a2=#i:a3=#j:a4=#k:a5=#l:a6=#m:a7=#n:a8=#o:a9=#p:a0=#q:"                                \
    ":kd=#P:kh=#G:kH=#O:kI=#R:kD=#S:kl=#K:kN=#Q:kP=#I:kr=#M:ku=#H:"                                \
    ":li#25:md=\033[1m:me=\033[m:nd=\033[C:se=\033[m:so=\033[7m:"                                  \
    ":ue=\033[m:up=\033[A:us=\033[4m:"

// A terminal that speaks ANSI, as almost every one does today: what a terminal of a type the
// system does not know is driven with. Its keys are those an xterm sends in keypad mode.
#define QUILL_ANSI_TERMINAL                                                                        \
    ":al=\033[L:dl=\033[M:am:bs:ce=\033[K:cd=\033[J:cl=\033[H\033[J:cm=\033[%i%d;%dH:co#80:"       \
    ":li#24:do=\033[B:nd=\033[C:up=\033[A:sr=\033M:so=\033[7m:se=\033[m:us=\033[4m:ue=\033[m:"     \
    ":md=\033[1m:me=\033[m:ks=\033[?1h\033=:ke=\033[?1l\033>:ku=\033OA:kd=\033OB:kr=\033OC:"       \
    ":kl=\033OD:kh=\033OH:kH=\033OF:kP=\033[5~:kN=\033[6~:kI=\033[2~:kD=\033[3~:k1=\033OP:"        \
    ":k2=\033OQ:k3=\033OR:k4=\033OS:k5=\033[15~:k6=\033[17~:k7=\033[18~:k8=\033[19~:"              \
    ":k9=\033[20~:k0=\033[21~:"

// Groups of names, each followed by its description (the string that begins with ":").
constexpr const char *builtin_descriptions[] = {
    "fansi",
    "nnansi",
    "nansi",
    "pcbios",
    ":al=\033[L:dl=\033[M" QUILL_ANSI_COMMON,
    "ansi",
    "dosansi",
    QUILL_ANSI_COMMON,
    "unknown",
    ":",
    ANSI_FALLBACK,
    QUILL_ANSI_TERMINAL,
    nullptr,
};
#undef QUILL_ANSI_TERMINAL
#undef QUILL_ANSI_COMMON

// description may point into this string, so it must not change while a TERMCAP description is
// selected.
std::string termcap_text;           // a copy of TERMCAP when it describes the type
const char *description = nullptr;  // the selected description; null when none or from terminfo
bool from_system = false;           // the description is the system's terminfo entry
char motion[40];                    // tgoto's result

// The value of field name in the description: its first character after the kind character,
// or null when the first field of that name is of another kind (or there is none).
const char *find_field(const char *name, char kind) {
    if (description == nullptr || std::strlen(name) != 2) {
        return nullptr;
    }
    // Tries each colon as the start of a field. For "co" and kind '#' in ":co#80:do=", p stops at
    // the colon before "co", p[3] is '#', and p + 4 points at "80:do=". The value is not cut off
    // there; callers stop at the next colon themselves.
    for (const char *p = std::strchr(description, ':'); p != nullptr; p = std::strchr(p + 1, ':')) {
        if (p[1] == name[0] && p[1] != '\0' && p[2] == name[1]) {
            char found = p[3];
            // A flag has no value, so its kind character is the colon that ends its name, or the
            // terminator when it is the last field. In that last case the result lies past the
            // terminator, so a flag's result may only be compared with null.
            if (found == kind || (kind == ':' && found == '\0')) {
                return p + 4;
            }
            return nullptr;
        }
    }
    return nullptr;
}

const char *builtin_description(const char *name) {
    for (int i = 0; builtin_descriptions[i] != nullptr; i++) {
        if (builtin_descriptions[i][0] != ':' && std::strcmp(builtin_descriptions[i], name) == 0) {
            // Skips the remaining names of the group to reach its description: "nansi" matches at
            // index 2 and the loop stops at index 4. "unknown" leads to ":", which has no fields,
            // so the type is found but every lookup reports absent.
            while (builtin_descriptions[i] != nullptr && builtin_descriptions[i][0] != ':') {
                i++;
            }
            return builtin_descriptions[i];
        }
    }
    return nullptr;
}

bool termcap_names(const char *name) {
    const char *text = std::getenv("TERMCAP");
    if (text == nullptr || *name == '\0') {
        return false;
    }
    // Only the text before the first colon is searched, so a name that occurs inside a field's
    // value does not select the entry.
    std::string names(text, std::strcspn(text, ":"));
    if (names.find(name) == std::string::npos) {
        return false;
    }
    termcap_text = text;
    return true;
}

bool system_entry(const char *name) {
    static char unused[2048];
    // The library returns 0 for an unknown type and -1 when it has no database; both count as not
    // found.
    return ::tgetent(unused, name) == 1;
}

// The library's callback returns int while callers here pass one returning void, so tputs stores
// the caller's function here and hands the library the trampoline.
void (*tputs_output)(int) = nullptr;  // where the system's tputs sends characters

int tputs_trampoline(int c) {
    tputs_output(c);
    return c;
}

}  // namespace

int tgetent(char *, const char *name) {
    // Clearing first means that a failed lookup leaves no description selected, rather than the
    // previous terminal's.
    tcap_reset();
    if (termcap_names(name)) {
        description = termcap_text.c_str();
        return 1;
    }
    description = builtin_description(name);
    if (description != nullptr) {
        return 1;
    }
    if (*name != '\0' && system_entry(name)) {
        from_system = true;
        return 1;
    }
    return 0;
}

int tgetnum(const char *name) {
    if (from_system) {
        return ::tgetnum(name);
    }
    const char *value = find_field(name, '#');
    // atoi stops at the colon after the digits, so "80:do=" gives 80.
    return value == nullptr ? -1 : std::atoi(value);
}

int tgetflag(const char *name) {
    if (from_system) {
        return ::tgetflag(name) > 0 ? 1 : 0;
    }
    return find_field(name, ':') != nullptr ? 1 : 0;
}

char *tgetstr(const char *name, char **area, const char *area_end) {
    std::string value;
    if (from_system) {
        const char *found = ::tgetstr(name, nullptr);
        // The library can answer with the pointer value -1 instead of null for a name that is not
        // a string capability; it must not be read as text.
        if (found == nullptr || found == reinterpret_cast<const char *>(-1)) {
            return nullptr;
        }
        value = found;
    } else {
        const char *found = find_field(name, '=');
        if (found == nullptr) {
            return nullptr;
        }
        // The value ends at the next colon. Only \E is translated; any other backslash is copied
        // as it stands, as in the built-in s9 field, whose value is # and a backslash.
        for (const char *p = found; *p != '\0' && *p != ':'; p++) {
            if (p[0] == '\\' && p[1] == 'E') {
                value += '\033';
                p++;
            } else {
                value += *p;
            }
        }
    }
    // The extra 1 is the terminator: ESC [ K needs 4 bytes. The test comes before the copy, so a
    // value that does not fit leaves *area where it was.
    if (area_end != nullptr && static_cast<long>(value.size()) + 1 > area_end - *area) {
        return nullptr;
    }
    char *copy = *area;
    std::memcpy(copy, value.c_str(), value.size() + 1);
    *area += value.size() + 1;
    return copy;
}

char *tgoto(const char *cm, int column, int row) {
    if (from_system && cm != nullptr) {
        return ::tgoto(cm, column, row);
    }
    // Two styles are told apart by the second character of cm. ESC Y and ESC = take each
    // coordinate as one character offset by 32, so row 0, column 5 ends in a blank and '%'. All
    // others get the ANSI form, which counts from 1: ESC [1;6H.
    if (cm != nullptr && cm[0] != '\0' && (cm[1] == 'Y' || cm[1] == '=')) {
        std::snprintf(motion, sizeof motion, "\033%c%c%c", cm[1], row + 32, column + 32);
    } else {
        std::snprintf(motion, sizeof motion, "\033[%d;%dH", row + 1, column + 1);
    }
    return motion;
}

void tputs(const char *string, int, void (*output)(int)) {
    if (string == nullptr) {
        return;
    }
    if (from_system) {
        tputs_output = output;
        ::tputs(string, 1, tputs_trampoline);
        return;
    }
    for (const char *p = string; *p != '\0'; p++) {
        // The cast keeps bytes above 127 from reaching output as negative numbers.
        output(static_cast<unsigned char>(*p));
    }
}

bool tcap_system() {
    return from_system;
}

void tcap_reset() {
    description = nullptr;
    from_system = false;
    termcap_text.clear();
}

}  // namespace quill
