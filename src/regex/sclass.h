// Holders of a remembered value that must outlive one command: each owns one pointer.
#pragma once

#include "regex/lregexp.h"

namespace quill {

// Holds its own copy of a string.
class PREVIOUS {
public:
    PREVIOUS() = default;
    ~PREVIOUS();
    PREVIOUS(const PREVIOUS &) = delete;
    PREVIOUS &operator=(const PREVIOUS &) = delete;

    void set_value(const char *text);  // copies text; null empties the holder
    char *get_value() const { return value; }

private:
    char *value = nullptr;  // owned copy, null when empty
};

// Holds an object made with new.
template <class T>
class PREVPTR {
public:
    PREVPTR() = default;
    ~PREVPTR() { delete value; }
    PREVPTR(const PREVPTR &) = delete;
    PREVPTR &operator=(const PREVPTR &) = delete;

    void set_value(T *object) {
        if (object != value) {
            delete value;
        }
        value = object;
    }
    T *get_value() const { return value; }

private:
    T *value = nullptr;  // owned, null when empty
};

// Holds a block from malloc, released with free.
class OPREVPTR {
public:
    OPREVPTR() = default;
    ~OPREVPTR();
    OPREVPTR(const OPREVPTR &) = delete;
    OPREVPTR &operator=(const OPREVPTR &) = delete;

    void set_value(void *block);
    void *get_value() const { return value; }

private:
    void *value = nullptr;  // owned, null when empty
};

// Holds a compiled pattern.
class LPREVPTR : public PREVPTR<LREGEXP> {};

}  // namespace quill
