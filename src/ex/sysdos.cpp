#include "ex/sysdos.h"

#include <cstdlib>
#include <cstring>
#include <wordexp.h>

#include "buffer/blk.h"
#include "ex/shell.h"

namespace quill {

namespace {
char *home = nullptr;                   // the settled home directory; null until the first call
char expanded[BLKSIZE];                 // the last expansion wildcard returned
constexpr char SPACE_IN_NAME = '\xff';  // stands for a space inside one name of a list

// Appends one word (and a separating blank) to expanded; false when it does not fit.
bool append_word(std::size_t *used, const char *word) {
    std::size_t length = std::strlen(word);
    std::size_t separator = *used > 0 ? 1 : 0;
    if (*used + separator + length >= sizeof expanded) {
        return false;
    }
    if (separator != 0) {
        expanded[(*used)++] = ' ';
    }
    for (std::size_t i = 0; i < length; i++) {
        expanded[*used + i] = word[i] == ' ' ? SPACE_IN_NAME : word[i];
    }
    *used += length;
    expanded[*used] = '\0';
    return true;
}

// The names for wordexp: a space inside a name (0xFF) becomes an escaped blank. False when
// the result does not fit.
bool escape_spaces(const char *names, char *dest, std::size_t room) {
    std::size_t used = 0;
    for (const char *p = names; *p != '\0'; p++) {
        if (used + 3 > room) {
            return false;
        }
        if (*p == SPACE_IN_NAME) {
            dest[used++] = '\\';
            dest[used++] = ' ';
        } else {
            dest[used++] = *p;
        }
    }
    dest[used] = '\0';
    return true;
}
}  // namespace

// The names are expanded here, never by a shell: no command substitution, and a pattern that
// matches nothing stays as written.
char *wildcard(char *names) {
    char escaped[2 * BLKSIZE];
    wordexp_t words;
    if (!escape_spaces(names, escaped, sizeof escaped) ||
        wordexp(escaped, &words, WRDE_NOCMD) != 0) {
        return names;
    }
    std::size_t used = 0;
    bool fits = true;
    for (std::size_t i = 0; i < words.we_wordc && fits; i++) {
        fits = append_word(&used, words.we_wordv[i]);
    }
    wordfree(&words);
    if (!fits || used == 0) {
        return names;
    }
    return expanded;
}

void wildcard_one_name(char *names) {
    for (char *p = names; *p != '\0'; p++) {
        if (*p == SPACE_IN_NAME) {
            *p = ' ';
        }
    }
}

const char *gethome(const char *fallback) {
    if (home != nullptr) {
        return home;
    }
    bool cut = false;
    const char *value = editor_shell().getenv("HOME", &cut);
    if (value != nullptr && *value != '\0') {
        home = strdup(value);
        return home;
    }
    // Without HOME: the fallback's directory (a program's path gives its folder).
    const char *path = fallback != nullptr ? fallback : "/";
    const char *slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        home = strdup(".");
    } else if (slash == path) {
        home = strdup("/");
    } else {
        home = strndup(path, static_cast<std::size_t>(slash - path));
    }
    return home;
}

void sysdos_reset() {
    std::free(home);
    home = nullptr;
    expanded[0] = '\0';
}

}  // namespace quill
