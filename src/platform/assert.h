// The one runtime assertion: QUILL_ASSERT(condition) states a contract a caller must keep. Test
// builds (no NDEBUG) check it and abort with the condition and its place; release builds only
// type-check the condition and never evaluate it, so it costs nothing there.
#pragma once

namespace quill {

[[noreturn]] void assertion_failed(const char *condition, const char *file, int line);

}  // namespace quill

#ifdef NDEBUG
#define QUILL_ASSERT(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#else
#define QUILL_ASSERT(condition)                                                                    \
    ((condition) ? static_cast<void>(0) : ::quill::assertion_failed(#condition, __FILE__, __LINE__))
#endif
