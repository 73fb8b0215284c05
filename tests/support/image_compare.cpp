/*
 * Measures how far two PNG pictures differ, using cairo through its run-time function table.
 * compare_png loads both files, checks their sizes and counts the pixels beyond the tolerance. The
 * result it fills is then judged by images_match and put into words by describe, so the same
 * comparison serves for the verdict and for the failure message.
 */
#include "support/image_compare.h"

#include <cstdint>
#include <cstdlib>

#include "platform/cairo_lib.h"

namespace quill {

namespace {

// A PNG file's pixels as 32-bit words (0xAARRGGBB), null when it cannot be read.
cairo_surface_t *read_png(const std::string &path, std::string &why) {
    std::string message;
    // Must succeed before anything is called through cairo_fn.
    if (!cairo_lib_load(message, "Comparing pictures")) {
        why = message;
        return nullptr;
    }
    cairo_surface_t *surface = cairo_fn.image_surface_create_from_png(path.c_str());
    if (cairo_fn.surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // Cairo reports a failed read with an error surface, not a null pointer, so that object is
        // released here too. On success the caller owns the surface and must destroy it.
        cairo_fn.surface_destroy(surface);
        why = "cannot read the picture \"" + path + "\"";
        return nullptr;
    }
    // Cairo wants pending drawing finished before the pixel memory is read directly.
    cairo_fn.surface_flush(surface);
    return surface;
}

// The largest gap among the three colour channels; shifts 0, 8 and 16 pick blue, green and red,
// and alpha is left out. For 0x102030 against 0x152070 the gaps are 64, 0 and 5, so the result is
// 64, which a tolerance of 64 still accepts.
int channel_distance(std::uint32_t a, std::uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int d =
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        largest = d > largest ? d : largest;
    }
    return largest;
}

}  // namespace

ImageDifference compare_png(const std::string &actual, const std::string &reference,
                            int tolerance) {
    ImageDifference result;
    cairo_surface_t *a = read_png(actual, result.why);
    if (a == nullptr) {
        return result;
    }
    cairo_surface_t *b = read_png(reference, result.why);
    if (b == nullptr) {
        cairo_fn.surface_destroy(a);
        return result;
    }
    result.width = cairo_fn.image_surface_get_width(a);
    result.height = cairo_fn.image_surface_get_height(a);
    if (result.width != cairo_fn.image_surface_get_width(b) ||
        result.height != cairo_fn.image_surface_get_height(b)) {
        result.why = "the pictures differ in size: " + std::to_string(result.width) + "x" +
                     std::to_string(result.height) + " against " +
                     std::to_string(cairo_fn.image_surface_get_width(b)) + "x" +
                     std::to_string(cairo_fn.image_surface_get_height(b));
    } else {
        result.compared = true;
        const unsigned char *pa = cairo_fn.image_surface_get_data(a);
        const unsigned char *pb = cairo_fn.image_surface_get_data(b);
        int sa = cairo_fn.image_surface_get_stride(a);
        int sb = cairo_fn.image_surface_get_stride(b);
        for (int y = 0; y < result.height; y++) {
            // Rows are found by stride in bytes, since cairo may pad them and the two surfaces
            // need not share a stride.
            auto ra =
                reinterpret_cast<const std::uint32_t *>(pa + static_cast<std::ptrdiff_t>(y) * sa);
            auto rb =
                reinterpret_cast<const std::uint32_t *>(pb + static_cast<std::ptrdiff_t>(y) * sb);
            for (int x = 0; x < result.width; x++) {
                if (channel_distance(ra[x], rb[x]) > tolerance) {
                    if (result.differing == 0) {
                        result.first_x = x;
                        result.first_y = y;
                    }
                    result.differing++;
                }
            }
        }
    }
    cairo_fn.surface_destroy(a);
    cairo_fn.surface_destroy(b);
    return result;
}

// With the default fraction a 640 by 480 picture has 307200 pixels and a limit of 614.4, so 614
// differing pixels match and 615 do not.
bool images_match(const ImageDifference &difference, double allowed) {
    double total = static_cast<double>(difference.width) * difference.height;
    return difference.compared && static_cast<double>(difference.differing) <= allowed * total;
}

std::string describe(const ImageDifference &difference) {
    if (!difference.compared) {
        return difference.why;
    }
    return std::to_string(difference.differing) + " of " +
           std::to_string(static_cast<long>(difference.width) * difference.height) +
           " pixels differ, the first at " + std::to_string(difference.first_x) + "," +
           std::to_string(difference.first_y);
}

}  // namespace quill
