// Libraries loaded when a feature is first used rather than at start-up, so that a session that
// never prints (or never opens a desktop window) does not pay for their loading or their memory.
// A library is described as data: the file names to try, in order, and the functions to resolve,
// each with the slot that receives its address. Knows nothing of the editor.
#pragma once

#include <cstddef>
#include <string>

namespace quill {

struct DynSymbol {
    const char *name;  // the function's name in the library
    void **slot;       // receives its address; null until the library is loaded
};

// The slot of a function pointer, for a DynSymbol.
template <typename Function>
void **dynlib_slot(Function &pointer) {
    return reinterpret_cast<void **>(&pointer);
}

struct DynLibrary {
    const char *what;          // the feature's name for messages, e.g. "printing"
    const char *const *files;  // file names to try in order, ending with nullptr
    const DynSymbol *symbols;  // the functions to resolve
    std::size_t symbol_count;  // entries in symbols
    void *handle = nullptr;    // the loaded library, null until loaded
    std::string error;         // why the last load failed, empty when it did not
};

// Loads the library and resolves every symbol the first time it is asked; later calls answer at
// once. Returns false (and leaves every slot null) when no file could be loaded or a function is
// missing; library.error then says which, in a sentence fit for the message line.
// Invariant: either every slot holds its function or the library is not loaded.
bool dynlib_load(DynLibrary &library);

}  // namespace quill
