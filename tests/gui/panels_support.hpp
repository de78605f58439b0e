// Headless helpers for the editor's panels: an image to draw on, a frame that counts
// redraw requests, and a listener that records what reaches it.
#pragma once

#include "platform/vstgui/vstgui.hpp"

#include <cairo.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PanelsTest {

using namespace VSTGUI;

// Headless drawing and input helpers for the panel tests. Canvas owns an ARGB32 cairo image
// painted with an opaque fill and wraps it in a CDrawContext; TestFrame::render draws into that
// context, and Canvas's pixel queries read the image back. TestFrame feeds pointer, wheel and key
// events through the frame's platform entry points, as a window system would, and counts each
// invalidRect call. RecordingListener and RecordingEditor append one string per callback, so tests
// can compare the exact order of notifications.
class Canvas {
public:
    Canvas(int width, int height, const CColor& fill = CColor(255, 255, 255))
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), w(width), h(height)
    {
        cairo_t* cr = cairo_create(surface);
        // The fill's alpha is forced to 1, so the whole image starts opaque, which at() relies on.
        cairo_set_source_rgba(cr, fill.normRed(), fill.normGreen(), fill.normBlue(), 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        context = new CDrawContext(surface);
    }
    ~Canvas()
    {
        // The context is deleted before the surface it draws into.
        delete context;
        cairo_surface_destroy(surface);
    }
    // Both pointers are owned, so a copy would free them twice; copying is therefore deleted.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    CDrawContext* operator->() { return context; }
    CDrawContext* get() { return context; }
    int width() const { return w; }
    int height() const { return h; }

    // Opaque pixels only: the canvas starts opaque and everything is drawn over it.
    CColor at(int x, int y) const
    {
        // Flushing makes any pending drawing visible in the raw pixel data before it is read.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // Each ARGB32 pixel is one native-endian 32-bit word with alpha in the top byte, then red,
        // green and blue. Colour values are premultiplied by alpha, so only opaque pixels read
        // back as their true colour.
        const auto p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
        return CColor(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24));
    }
    // Pixels in [x0, x1) x [y0, y1) that differ from colour.
    int countOther(int x0, int y0, int x1, int y1, const CColor& colour) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (!(at(x, y) == colour))
                    ++n;
        return n;
    }
    // Pixels in the region that equal colour.
    int count(int x0, int y0, int x1, int y1, const CColor& colour) const
    {
        // The count is the region's area minus the pixels that differ. A 10x2 region with 3
        // differing pixels gives 17.
        return (x1 - x0) * (y1 - y0) - countOther(x0, y0, x1, y1, colour);
    }
    // The leftmost column in the region holding a pixel other than colour, or -1.
    int leftmostOther(int x0, int y0, int x1, int y1, const CColor& colour) const
    {
        // The scan goes column by column, so the first hit is the leftmost column holding a
        // differing pixel.
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                if (!(at(x, y) == colour))
                    return x;
        return -1;
    }
    void save(const std::string& name) const
    {
        const std::string path = std::string(BRIMLARK_TEST_OUTPUT_DIR) + "/" + name;
        // An ASSERT inside this void helper returns from the helper only; the calling test
        // continues after recording the failure.
        ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
    }

private:
    cairo_surface_t* surface;
    CDrawContext* context = nullptr;
    int w;
    int h;
};

inline std::ostream& operator<<(std::ostream& out, const CColor& c)
{
    // Channels are cast to int so that uint8_t values print as numbers rather than characters in
    // failure messages.
    return out << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ", " << int(c.alpha) << ")";
}

// A frame without a window: events go in through its window-system side, and each
// redraw request is counted.
class TestFrame : public CFrame {
public:
    explicit TestFrame(const CRect& size, VSTGUIEditorInterface* editor = nullptr) : CFrame(size, editor) {}
    int redraws = 0;
    void invalidRect(const CRect& rect) override
    {
        ++redraws;
        // Each call is counted before being passed on, so repeated invalidations of one area each
        // add to redraws.
        CFrame::invalidRect(rect);
    }

    CMouseEventResult move(double x, double y, int32_t buttons = 0)
    {
        CPoint p(x, y);
        return platformOnMouseMoved(p, CButtonState(buttons));
    }
    CMouseEventResult down(double x, double y, int32_t buttons = kLButton)
    {
        CPoint p(x, y);
        return platformOnMouseDown(p, CButtonState(buttons));
    }
    CMouseEventResult up(double x, double y, int32_t buttons = kLButton)
    {
        CPoint p(x, y);
        return platformOnMouseUp(p, CButtonState(buttons));
    }
    CMouseEventResult leave()
    {
        // (-1,-1) lies outside every view, so no control stays under the pointer after the exit.
        CPoint p(-1, -1);
        return platformOnMouseExited(p, CButtonState());
    }
    bool wheel(double x, double y, float distance, int32_t buttons = 0)
    {
        return platformOnMouseWheel(CPoint(x, y), kMouseWheelAxisY, distance, CButtonState(buttons));
    }
    bool escape()
    {
        VstKeyCode key;
        key.virt = VKEY_ESCAPE;
        // The return value tells whether the frame handled the escape key, which is how a
        // cancelled drag shows up.
        return platformOnKeyDown(key);
    }
    // The whole frame rectangle is drawn into the canvas's context.
    void render(Canvas& canvas) { platformDrawRect(*canvas.get(), CRect(0, 0, getWidth(), getHeight())); }

protected:
    // The destructor is protected, so frames are released through forget.
    ~TestFrame() noexcept override = default;
};

struct RecordingListener : IControlListener {
    std::vector<std::string> log;
    void valueChanged(CControl* control) override
    {
        // std::to_string prints six decimals, so a value of 1 is logged as "value 1.000000".
        log.push_back("value " + std::to_string(control->getValue()));
    }
    void controlBeginEdit(CControl*) override { log.push_back("begin"); }
    void controlEndEdit(CControl*) override { log.push_back("end"); }
};

struct RecordingEditor : VSTGUIEditorInterface {
    std::vector<std::string> log;
    void beginEdit(int32_t index) override { log.push_back("begin " + std::to_string(index)); }
    void endEdit(int32_t index) override { log.push_back("end " + std::to_string(index)); }
};

} // namespace PanelsTest
