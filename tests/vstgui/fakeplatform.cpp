/*
 * Stands in for the window system under VSTGUI so tests can watch and steer it. makePlatformFrame
 * and makePlatformTimer build fakes, record raw pointers in the single FakePlatform's lists and
 * hand ownership to the caller. Each fake's destructor removes itself again, so the lists hold
 * only live objects. Flags on FakePlatform make creation return null or timers refuse to start,
 * and reset clears them. fireTimers runs timer callbacks on demand, and Image wraps an ARGB32
 * cairo surface for reading pixels, finding ink and writing PNGs.
 */
#include "tests/vstgui/fakeplatform.hpp"

#include <algorithm>
#include <cstring>

namespace BrimlarkTest {

using namespace VSTGUI;

// Keeps every request in order, duplicates included; nothing is redrawn.
bool FakePlatformFrame::invalidRect(const CRect& rect)
{
    invalidRects.push_back(rect);
    return true;
}

// Only stores the new size; no callback is told of the change.
bool FakePlatformFrame::setSize(const CRect& newSize)
{
    size = newSize;
    return true;
}

bool FakePlatformFrame::getSize(CRect& out) const
{
    out = size;
    return true;
}

FakePlatformFrame::~FakePlatformFrame()
{
    auto& frames = FakePlatform::get().frames;
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
}

// When starting is refused, `running` and `interval` stay as they were.
bool FakePlatformTimer::start(uint32_t milliseconds)
{
    if (FakePlatform::get().timersCannotStart)
        return false;
    interval = milliseconds;
    running = true;
    return true;
}

void FakePlatformTimer::stop() { running = false; }

FakePlatformTimer::~FakePlatformTimer()
{
    auto& timers = FakePlatform::get().timers;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

// A function-local static created on first use and shared by every test in the process, so flags
// set by one test persist until reset.
FakePlatform& FakePlatform::get()
{
    static FakePlatform platform;
    return platform;
}

// Only the three flags are cleared. The `frames` and `timers` lists are kept current by the fakes'
// own creation and destruction.
void FakePlatform::reset()
{
    refuseFrames = false;
    refuseTimers = false;
    timersCannotStart = false;
}

void FakePlatform::fireTimers()
{
    // A callback may stop or destroy timers, so walk a copy and re-check each.
    const auto copy = timers;
    // Running is read at each timer's turn, so a timer stopped by an earlier callback in the same
    // pass is skipped.
    for (FakePlatformTimer* t : copy)
        if (std::find(timers.begin(), timers.end(), t) != timers.end() && t->running)
            t->callback->fire();
}

Image::Image(int width, int height)
    : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), w(width), h(height)
{
}

Image::~Image() { cairo_surface_destroy(image); }

// The SOURCE operator replaces every pixel, alpha included, instead of blending over what the
// surface held before.
void Image::fill(const CColor& color)
{
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgba(cr, color.normRed(), color.normGreen(), color.normBlue(), color.normAlpha());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
}

// ARGB32 stores each pixel as a native-endian 32-bit word with alpha in the top byte, then red,
// green and blue. Copying it into a uint32_t lets the shifts pick out each channel; opaque (200,
// 30, 40) reads as 0xFFC81E28.
CColor Image::pixel(int x, int y) const
{
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    uint32_t p = 0;
    std::memcpy(&p, data + y * stride + x * 4, 4);
    // Premultiplied; the tests draw on opaque backgrounds, where it is the plain colour.
    return CColor(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                  static_cast<uint8_t>(p >> 24));
}

// Returns the smallest rect holding every pixel that differs from `background`, with right and
// bottom exclusive: a lone ink pixel at (5, 7) gives (5, 7, 6, 8). With no ink it returns an empty
// CRect.
CRect Image::inkBounds(const CColor& background) const
{
    int l = w, t = h, r = -1, b = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!(pixel(x, y) == background)) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    if (r < 0)
        return {};
    return CRect(l, t, r + 1, b + 1);
}

// True only when cairo reports success.
bool Image::savePng(const char* path) const { return cairo_surface_write_to_png(image, path) == CAIRO_STATUS_SUCCESS; }

} // namespace BrimlarkTest

// The window-system side of the seam, for the test binaries.
namespace VSTGUI {

// When `refuseFrames` is set, returns null so tests can exercise a frame that fails to open. The
// parent, platform type and config arguments are ignored.
std::unique_ptr<IPlatformFrame> makePlatformFrame(IPlatformFrameCallback* frame, const CRect& size, void*,
                                                  PlatformType, IPlatformFrameConfig*)
{
    auto& platform = BrimlarkTest::FakePlatform::get();
    if (platform.refuseFrames)
        return nullptr;
    auto made = std::make_unique<BrimlarkTest::FakePlatformFrame>();
    made->callback = frame;
    made->size = size;
    platform.frames.push_back(made.get());
    return made;
}

// When `refuseTimers` is set, returns null; otherwise the timer starts stopped until start() is
// called.
std::unique_ptr<IPlatformTimer> makePlatformTimer(IPlatformTimerCallback* callback)
{
    auto& platform = BrimlarkTest::FakePlatform::get();
    if (platform.refuseTimers)
        return nullptr;
    auto made = std::make_unique<BrimlarkTest::FakePlatformTimer>();
    made->callback = callback;
    platform.timers.push_back(made.get());
    return made;
}

} // namespace VSTGUI

// fontconfig 2.14 loses a few bytes while parsing its configuration files, once per
// process; only that stack is excused from the leak check. fontconfig has no frame
// pointers, so the stack is only complete with the slow unwinder.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:FcInitLoadConfigAndFonts\n";
}
// Default visibility keeps these sanitizer hooks exported so the runtime finds them at start-up;
// this option turns on the slow unwinder.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
