// A window system for headless tests: frames record what they are asked to redraw,
// timers fire when the test says so.
#pragma once

#include "platform/vstgui/platform.hpp"

#include <cairo.h>

#include <vector>

namespace BrimlarkTest {

struct FakePlatformFrame : VSTGUI::IPlatformFrame {
    VSTGUI::IPlatformFrameCallback* callback = nullptr;
    VSTGUI::CRect size;
    std::vector<VSTGUI::CRect> invalidRects;
    bool invalidRect(const VSTGUI::CRect& rect) override;
    bool setSize(const VSTGUI::CRect& newSize) override;
    bool getSize(VSTGUI::CRect& out) const override;
    ~FakePlatformFrame() override;
};

struct FakePlatformTimer : VSTGUI::IPlatformTimer {
    VSTGUI::IPlatformTimerCallback* callback = nullptr;
    uint32_t interval = 0;
    bool running = false;
    bool start(uint32_t milliseconds) override;
    void stop() override;
    ~FakePlatformTimer() override;
};

struct FakePlatform {
    bool refuseFrames = false;
    bool refuseTimers = false;     // makePlatformTimer answers null
    bool timersCannotStart = false; // start answers false
    std::vector<FakePlatformFrame*> frames; // the live ones
    std::vector<FakePlatformTimer*> timers; // the live ones

    static FakePlatform& get();
    void reset();
    FakePlatformFrame* lastFrame() const { return frames.empty() ? nullptr : frames.back(); }
    // Fires every running timer once.
    void fireTimers();
};

// An ARGB image the tests draw into and read pixels from.
class Image {
public:
    Image(int width, int height);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    cairo_surface_t* surface() const { return image; }
    int width() const { return w; }
    int height() const { return h; }
    void fill(const VSTGUI::CColor& color);
    VSTGUI::CColor pixel(int x, int y) const;
    // The smallest rectangle holding every pixel that differs from background, or an
    // empty one at (0, 0) when none does.
    VSTGUI::CRect inkBounds(const VSTGUI::CColor& background) const;
    bool savePng(const char* path) const;

private:
    cairo_surface_t* image;
    int w;
    int h;
};

} // namespace BrimlarkTest
