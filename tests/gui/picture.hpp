// Whole-window pictures: PNG files read and written through cairo, and a comparison
// that tolerates the small differences of text rendering between two surfaces.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace PanelsTest {

// An opaque picture held as width times height colour words, row by row. It is filled from a cairo
// image surface or a PNG file, written back to a PNG, and compared with differingPixels.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, opaque

    // Pixels are stored row by row, so in a picture 10 pixels wide, pixel (3, 2) is at index 2 *
    // 10 + 3 = 23.
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // Each row starts stride bytes after the previous one, and each pixel is one 32-bit word of
    // cairo's image formats. The mask drops the top byte, where those formats keep alpha or unused
    // bits.
    static Picture fromSurface(cairo_surface_t* surface)
    {
        // Drawing still pending on the surface must reach its memory before the raw data is read.
        cairo_surface_flush(surface);
        Picture p;
        p.width = cairo_image_surface_get_width(surface);
        p.height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // Pixels are written at y * width + x, the same order that at() reads.
        p.pixels.resize(static_cast<size_t>(p.width) * p.height);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                p.pixels[static_cast<size_t>(y) * p.width + x] =
                    *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
        return p;
    }

    // Empty when the file cannot be read.
    static Picture load(const std::string& path)
    {
        // On a missing or broken file, cairo gives back a surface in an error state rather than
        // image data. Its status decides whether anything is copied, and the surface is destroyed
        // either way.
        cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
        Picture p;
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
            p = fromSurface(surface);
        cairo_surface_destroy(surface);
        return p;
    }

    // Returns false when cairo cannot write the file. The words are written into an RGB24 surface,
    // which ignores their top byte.
    bool save(const std::string& path) const
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) = at(x, y);
        // The surface's memory was changed behind cairo's back, so it must be told before it
        // encodes the PNG.
        cairo_surface_mark_dirty(surface);
        const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        return ok;
    }
};

// How many pixels differ by more than `threshold` in some channel.
inline size_t differingPixels(const Picture& a, const Picture& b, int threshold = 64)
{
    // For pictures of different sizes, the result is the largest size_t, so a test that expects
    // few differing pixels fails.
    if (a.width != b.width || a.height != b.height)
        return static_cast<size_t>(-1);
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const uint32_t p = a.pixels[i];
        const uint32_t q = b.pixels[i];
        // The three channels are compared one byte at a time. For example, 0x804020 against
        // 0x80A020 differs by 96 in green, which exceeds 64, so that pixel counts once.
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > threshold) {
                ++n;
                // One channel over the threshold is enough, so a pixel is counted at most once.
                break;
            }
    }
    return n;
}

} // namespace PanelsTest
