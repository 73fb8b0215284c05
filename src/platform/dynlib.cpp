#include "platform/dynlib.h"

#include <dlfcn.h>

namespace quill {

namespace {

void clear_slots(const DynLibrary &library) {
    for (std::size_t i = 0; i < library.symbol_count; i++) {
        *library.symbols[i].slot = nullptr;
    }
}

void *open_first(DynLibrary &library) {
    for (const char *const *file = library.files; *file != nullptr; file++) {
        if (void *handle = dlopen(*file, RTLD_NOW | RTLD_LOCAL)) {
            return handle;
        }
    }
    const char *first = library.files[0] != nullptr ? library.files[0] : "(none)";
    library.error =
        std::string(library.what) + " needs the library " + first + ", which is not installed";
    return nullptr;
}

bool resolve_all(DynLibrary &library, void *handle) {
    for (std::size_t i = 0; i < library.symbol_count; i++) {
        void *address = dlsym(handle, library.symbols[i].name);
        if (address == nullptr) {
            library.error = std::string(library.what) + " needs " + library.symbols[i].name +
                            ", which the installed library lacks";
            return false;
        }
        *library.symbols[i].slot = address;
    }
    return true;
}

}  // namespace

bool dynlib_load(DynLibrary &library) {
    if (library.handle != nullptr) {
        return true;
    }
    library.error.clear();
    void *handle = open_first(library);
    if (handle == nullptr) {
        return false;
    }
    if (!resolve_all(library, handle)) {
        clear_slots(library);
        dlclose(handle);
        return false;
    }
    library.handle = handle;
    return true;
}

}  // namespace quill
