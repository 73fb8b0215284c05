// The loader of libraries used on demand: all functions or none, and a message that says what is
// missing.
#include "platform/dynlib.h"

#include <cmath>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

#include "platform/cairo_lib.h"

namespace quill {
namespace {

using Cosine = double (*)(double);

struct Case {
    const char *first_file;   // tried first
    const char *second_file;  // tried next, may be null
    const char *function;     // the second function to resolve (the first is cos)
    bool loads;
    const char *message;  // expected error text when it does not load
};

const Case cases[] = {
    {"libm.so.6", nullptr, "sqrt", true, ""},
    {"libquill-not-there.so.1", "libm.so.6", "sqrt", true, ""},  // falls back to the next name
    {"libquill-not-there.so.1", nullptr, "sqrt", false,
     "Testing needs the library libquill-not-there.so.1, which is not installed"},
    {"libm.so.6", nullptr, "quill_no_such_function", false,
     "Testing needs quill_no_such_function, which the installed library lacks"},
};

TEST(DynlibTest, LoadsEveryFunctionOrNone) {
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.first_file) + " " + c.function);
        Cosine cosine = nullptr;
        void *other = nullptr;
        const char *files[] = {c.first_file, c.second_file, nullptr};
        const DynSymbol symbols[] = {{"cos", reinterpret_cast<void **>(&cosine)},
                                     {c.function, &other}};
        DynLibrary library{"Testing", files, symbols, std::size(symbols), nullptr, {}};
        EXPECT_EQ(dynlib_load(library), c.loads);
        EXPECT_EQ(library.error, c.message);
        if (c.loads) {
            ASSERT_NE(cosine, nullptr);
            EXPECT_EQ(cosine(0.0), 1.0);
            EXPECT_NE(other, nullptr);
            EXPECT_TRUE(dynlib_load(library));  // a second call answers from the first
        } else {
            EXPECT_EQ(cosine, nullptr);
            EXPECT_EQ(other, nullptr);
            EXPECT_EQ(library.handle, nullptr);
        }
    }
}

TEST(DynlibTest, CairoHasEveryFunctionOnceLoaded) {
    std::string message;
    ASSERT_TRUE(cairo_lib_load(message)) << message;
    EXPECT_NE(cairo_fn.pdf_surface_create_for_stream, nullptr);
    EXPECT_NE(cairo_fn.show_text, nullptr);
    EXPECT_NE(cairo_fn.font_config_fini, nullptr);
}

}  // namespace
}  // namespace quill
