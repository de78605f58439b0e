// Drawing surface of the window kit, on cairo. Views draw through it in frame
// coordinates, or in their own through a scoped Transform.
#pragma once

#include "platform/vstgui/font.hpp"
#include "platform/vstgui/geometry.hpp"

#include <cairo.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace VSTGUI {

enum CHoriTxtAlign : int32_t { kLeftText = 0, kCenterText = 1, kRightText = 2 };

enum CDrawStyle : int32_t { kDrawStroked = 0, kDrawFilled = 1, kDrawFilledAndStroked = 2 };

enum CDrawModeFlags : uint32_t {
    kAliasing = 0,
    kAntiAliasing = 1,
    // Paths are used as given: no snapping of odd-width strokes to pixel centres.
    kNonIntegralMode = 0xF000000,
};

class CDrawMode {
public:
    constexpr CDrawMode(uint32_t mode_ = kAliasing) : mode(mode_) {}
    constexpr uint32_t modeIgnoringIntegralMode() const { return mode & ~kNonIntegralMode; }
    constexpr bool antiAliasing() const { return (mode & kAntiAliasing) != 0; }
    constexpr bool integralMode() const { return (mode & kNonIntegralMode) == 0; }
    constexpr bool operator==(const CDrawMode& other) const = default;

private:
    uint32_t mode;
};

class CDrawContext {
public:
    // Draws on an existing cairo context (the window system's); size is the area
    // drawn, in frame coordinates. The context takes a cairo reference of its own.
    CDrawContext(cairo_t* context, const CRect& size);
    // Draws on a surface (an image surface in tests); the size is the surface's.
    explicit CDrawContext(cairo_surface_t* surface);
    ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    cairo_t* getCairoContext() const { return cr; }
    const CRect& getSize() const { return size; }

    void setDrawMode(CDrawMode mode);
    CDrawMode getDrawMode() const { return state.drawMode; }
    void setLineWidth(CCoord width);
    CCoord getLineWidth() const { return state.lineWidth; }
    void setLineStyle(const CLineStyle& style);
    const CLineStyle& getLineStyle() const { return state.lineStyle; }
    void setFillColor(const CColor& color) { state.fillColor = color; }
    CColor getFillColor() const { return state.fillColor; }
    void setFrameColor(const CColor& color) { state.frameColor = color; }
    CColor getFrameColor() const { return state.frameColor; }
    void setFontColor(const CColor& color) { state.fontColor = color; }
    CColor getFontColor() const { return state.fontColor; }
    void setGlobalAlpha(float alpha) { state.globalAlpha = alpha; }
    float getGlobalAlpha() const { return state.globalAlpha; }

    // A size of 0 keeps the font's own size, a style of -1 its own style. The
    // context keeps a reference on the font while it is set.
    void setFont(const CFontDesc* font, const CCoord& fontSize = 0, const int32_t& style = -1);
    const CFontDesc* getFont() const { return state.font.get(); }

    // The clip rectangle, in the current (transformed) coordinates.
    void setClipRect(const CRect& clip);
    CRect& getClipRect(CRect& clip) const;
    void resetClipRect();

    void saveGlobalState();
    void restoreGlobalState();

    void drawLine(const CPoint& start, const CPoint& end);
    void drawPolygon(const std::vector<CPoint>& points, CDrawStyle style = kDrawStroked);
    // A stroked outline lies inside the rectangle for odd line widths in integral mode,
    // so a 1-pixel frame covers the rectangle's outermost pixels.
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    // Angles in degrees from the positive x axis, growing clockwise on screen; the
    // arc runs clockwise from startAngle to endAngle on the ellipse inside rect.
    void drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style = kDrawStroked);
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawPoint(const CPoint& point, const CColor& color);
    void clearRect(const CRect& rect);

    // UTF-8 text in rect, aligned horizontally and centred vertically.
    void drawString(std::string_view text, const CRect& rect, CHoriTxtAlign align = kCenterText,
                    bool antialias = true);
    // UTF-8 text with the left end of its baseline at point.
    void drawString(std::string_view text, const CPoint& point, bool antialias = true);
    // Advance width of the text in the current font; 0 without a font.
    CCoord getStringWidth(std::string_view text);

    // Applies a transform for the lifetime of the object: drawing coordinates pass
    // through it before the transform that was current.
    class Transform {
    public:
        Transform(CDrawContext& context, const CGraphicsTransform& transform);
        ~Transform();
        Transform(const Transform&) = delete;
        Transform& operator=(const Transform&) = delete;

    private:
        CDrawContext& context;
        CGraphicsTransform previous;
    };

    const CGraphicsTransform& getCurrentTransform() const { return transform; }

private:
    struct State {
        CDrawMode drawMode{kAliasing};
        CCoord lineWidth = 1;
        CLineStyle lineStyle{};
        CColor fillColor{255, 255, 255, 255};
        CColor frameColor{0, 0, 0, 255};
        CColor fontColor{0, 0, 0, 255};
        float globalAlpha = 1;
        SharedPointer<CFontDesc> font;
        CCoord fontSize = 0;
        int32_t fontStyle = 0;
        CRect clip;
    };

    class Scope;
    void init();
    void setSourceColor(const CColor& color);
    void applyStroke();
    bool snapStroke() const;
    bool selectFont(bool antialias);

    cairo_t* cr = nullptr;
    cairo_matrix_t baseMatrix{};
    CRect size;
    CGraphicsTransform transform;
    State state;
    std::vector<State> stateStack;
};

} // namespace VSTGUI
