/*
 * Implements the cairo drawing context: setters only record values in a State, and each primitive
 * opens a Scope that brings the context's base matrix, clip, transform and anti-aliasing onto a
 * saved cairo state, traces its path, then restores. Colours pick up the global alpha as they
 * become the source, and strokes take width, cap, join and dashes from applyStroke.
 * saveGlobalState and restoreGlobalState push and pop the whole State, not cairo's own state. The
 * Transform helper composes a transform into the context for its lifetime and puts back the
 * previous one when destroyed.
 */
#include "platform/vstgui/drawcontext.hpp"

#include <cmath>
#include <numbers>
#include <string>

namespace VSTGUI {

namespace {

// Degrees to radians for cairo_arc, e.g. 90 gives pi/2.
constexpr double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

} // namespace

// One primitive: the current transform, clip and anti-aliasing, undone afterwards so
// nothing leaks into the window system's context.
class CDrawContext::Scope {
public:
    explicit Scope(CDrawContext& c) : context(c)
    {
        cairo_t* cr = context.cr;
        cairo_save(cr);
        // The clip is set under the base matrix, before the user transform, because state.clip is
        // kept in frame coordinates; setClipRect has already passed it through the transform.
        cairo_set_matrix(cr, &context.baseMatrix);
        const CRect& clip = context.state.clip;
        cairo_rectangle(cr, clip.left, clip.top, clip.getWidth(), clip.getHeight());
        cairo_clip(cr);
        const CGraphicsTransform& t = context.transform;
        cairo_matrix_t m;
        cairo_matrix_init(&m, t.m11, t.m21, t.m12, t.m22, t.dx, t.dy);
        // Applied after the clip, so the transform moves the traced paths but never the clip
        // rectangle.
        cairo_transform(cr, &m);
        cairo_set_antialias(cr, context.state.drawMode.antiAliasing() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        // cairo_save does not save the path, so any leftover path is dropped here and cannot join
        // the next primitive's path.
        cairo_new_path(cr);
    }
    // Undoes the matrix, clip, anti-aliasing, source, stroke settings and clearRect's operator all
    // at once.
    ~Scope() { cairo_restore(context.cr); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    CDrawContext& context;
};

// The added reference balances the cairo_destroy in the destructor, so the caller keeps its own.
CDrawContext::CDrawContext(cairo_t* context, const CRect& size_) : cr(cairo_reference(context)), size(size_)
{
    init();
}

CDrawContext::CDrawContext(cairo_surface_t* surface) : cr(cairo_create(surface))
{
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE)
        size = CRect(0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
    else {
        double l = 0, t = 0, r = 0, b = 0;
        // For a surface without known pixel extents, the initial clip bounds the drawable area.
        cairo_clip_extents(cr, &l, &t, &r, &b);
        size = CRect(l, t, r, b);
    }
    init();
}

void CDrawContext::init()
{
    // Each Scope starts from this matrix, not the identity, so whatever mapping the incoming
    // context had is kept.
    cairo_get_matrix(cr, &baseMatrix);
    state.clip = size;
}

CDrawContext::~CDrawContext()
{
    // Flushes pending drawing to the target before this context's reference goes.
    cairo_surface_flush(cairo_get_target(cr));
    cairo_destroy(cr);
}

void CDrawContext::setDrawMode(CDrawMode mode) { state.drawMode = mode; }

// A negative width is clamped to 0.
void CDrawContext::setLineWidth(CCoord width) { state.lineWidth = width < 0 ? 0 : width; }

void CDrawContext::setLineStyle(const CLineStyle& style) { state.lineStyle = style; }

void CDrawContext::setFont(const CFontDesc* font, const CCoord& fontSize, const int32_t& style)
{
    // A null font clears the font and leaves the old size and style in place.
    state.font = const_cast<CFontDesc*>(font);
    if (!font)
        return;
    // With the defaults, a font of size 12 and style kBoldFace gives fontSize 12 and fontStyle
    // kBoldFace.
    state.fontSize = fontSize > 0 ? fontSize : font->getSize();
    state.fontStyle = style >= 0 ? style : font->getStyle();
}

void CDrawContext::setClipRect(const CRect& clip)
{
    // The rectangle goes into frame coordinates through the current transform, then is cut to the
    // context size.
    state.clip = transform.transform(clip);
    state.clip.bound(size);
}

CRect& CDrawContext::getClipRect(CRect& clip) const
{
    // The inverse transform maps the stored frame-space clip back into the caller's current
    // coordinates.
    clip = transform.inverse().transform(state.clip);
    return clip;
}

void CDrawContext::resetClipRect() { state.clip = size; }

// Copies the entire State, clip, font and colours included; the transform is not part of it.
void CDrawContext::saveGlobalState() { stateStack.push_back(state); }

void CDrawContext::restoreGlobalState()
{
    // An unmatched restore is ignored.
    if (stateStack.empty())
        return;
    state = std::move(stateStack.back());
    stateStack.pop_back();
}

void CDrawContext::setSourceColor(const CColor& color)
{
    // The colour's alpha is scaled by the global alpha, e.g. 0.5 times 0.5 draws at 0.25.
    cairo_set_source_rgba(cr, color.normRed(), color.normGreen(), color.normBlue(),
                          color.normAlpha() * state.globalAlpha);
}

bool CDrawContext::snapStroke() const
{
    // Only widths with fmod 1 snap: 1, 3 and 5 do, 2 and 1.5 do not. A 1-wide stroke on an integer
    // coordinate would straddle two pixels; the half-pixel shift puts it on one.
    return state.drawMode.integralMode() && std::fmod(state.lineWidth, 2.0) == 1.0;
}

void CDrawContext::applyStroke()
{
    cairo_set_line_width(cr, state.lineWidth);
    const CLineStyle& style = state.lineStyle;
    // The style's cap and join values index these arrays directly, so they must lie between 0 and
    // 2.
    static constexpr cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
    static constexpr cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                                  CAIRO_LINE_JOIN_BEVEL};
    cairo_set_line_cap(cr, caps[style.getLineCap()]);
    cairo_set_line_join(cr, joins[style.getLineJoin()]);
    // Dash lengths count in line widths, so a dash pattern keeps its look at any width.
    std::vector<double> dashes;
    // Dash lengths {2, 1} at width 3 become {6, 3}; an empty list passes a count of 0, which turns
    // dashing off.
    for (CCoord length : style.getDashLengths())
        dashes.push_back(length * state.lineWidth);
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), style.getDashPhase() * state.lineWidth);
}

void CDrawContext::drawLine(const CPoint& start, const CPoint& end)
{
    Scope scope(*this);
    const double o = snapStroke() ? 0.5 : 0.0;
    cairo_move_to(cr, start.x + o, start.y + o);
    cairo_line_to(cr, end.x + o, end.y + o);
    setSourceColor(state.frameColor);
    applyStroke();
    cairo_stroke(cr);
}

void CDrawContext::drawPolygon(const std::vector<CPoint>& points, CDrawStyle style)
{
    // Fewer than two points draw nothing.
    if (points.size() < 2)
        return;
    Scope scope(*this);
    // A last point equal to the first closes the path, so the stroke joins at that corner instead
    // of ending in two caps.
    const bool closed = points.front() == points.back();
    auto trace = [&](double o) {
        cairo_new_path(cr);
        cairo_move_to(cr, points[0].x + o, points[0].y + o);
        for (size_t i = 1; i < points.size(); ++i)
            cairo_line_to(cr, points[i].x + o, points[i].y + o);
        if (closed)
            cairo_close_path(cr);
    };
    // The fill is traced unshifted, and the stroke is traced again with the snap offset, so both
    // can be drawn.
    if (style != kDrawStroked) {
        trace(0);
        setSourceColor(state.fillColor);
        cairo_fill(cr);
    }
    if (style != kDrawFilled) {
        trace(snapStroke() ? 0.5 : 0.0);
        setSourceColor(state.frameColor);
        applyStroke();
        cairo_stroke(cr);
    }
}

void CDrawContext::drawRect(const CRect& rect, CDrawStyle style)
{
    Scope scope(*this);
    CRect r = rect;
    // Normalising lets rectangles given with swapped edges draw the same.
    r.normalize();
    if (style != kDrawStroked) {
        cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
        setSourceColor(state.fillColor);
        cairo_fill(cr);
    }
    if (style != kDrawFilled) {
        // Rect 0,0,10,10 becomes 0.5 to 9.5, so a 1-pixel frame covers pixels 0 to 9, inside the
        // rectangle.
        if (snapStroke())
            r.inset(0.5, 0.5);
        cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
        setSourceColor(state.frameColor);
        applyStroke();
        cairo_stroke(cr);
    }
}

void CDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style)
{
    CRect r = rect;
    r.normalize();
    // A zero-size ellipse returns before any cairo state is touched.
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    Scope scope(*this);
    const CPoint c = r.getCenter();
    // With y growing downwards, cairo's increasing angles already run clockwise on screen.
    auto trace = [&](bool pie) {
        cairo_new_path(cr);
        // Cairo keeps the path in device space, so restoring the unscaled matrix before the stroke
        // keeps the line width round rather than stretched with the ellipse.
        cairo_save(cr);
        cairo_translate(cr, c.x, c.y);
        cairo_scale(cr, r.getWidth() / 2, r.getHeight() / 2);
        // Starting at the centre and closing the path makes a wedge, so the fill covers the pie
        // slice, not the chord.
        if (pie)
            cairo_move_to(cr, 0, 0);
        cairo_arc(cr, 0, 0, 1, radians(startAngle), radians(endAngle));
        if (pie)
            cairo_close_path(cr);
        cairo_restore(cr);
    };
    if (style != kDrawStroked) {
        trace(true);
        setSourceColor(state.fillColor);
        cairo_fill(cr);
    }
    if (style != kDrawFilled) {
        // Stroked only, just the curve is outlined; filled and stroked, the wedge's edges are
        // outlined too.
        trace(style == kDrawFilledAndStroked);
        setSourceColor(state.frameColor);
        applyStroke();
        cairo_stroke(cr);
    }
}

void CDrawContext::drawEllipse(const CRect& rect, CDrawStyle style)
{
    CRect r = rect;
    r.normalize();
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    Scope scope(*this);
    const CPoint c = r.getCenter();
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_scale(cr, r.getWidth() / 2, r.getHeight() / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
    cairo_restore(cr);
    if (style != kDrawStroked) {
        setSourceColor(state.fillColor);
        // The preserve calls keep one path for both fill and stroke, and the final cairo_new_path
        // drops it.
        cairo_fill_preserve(cr);
    }
    if (style != kDrawFilled) {
        setSourceColor(state.frameColor);
        applyStroke();
        cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& color)
{
    Scope scope(*this);
    // Flooring picks the pixel holding the point, e.g. (3.7, 2.2) fills the square from (3, 2) to
    // (4, 3).
    cairo_rectangle(cr, std::floor(point.x), std::floor(point.y), 1, 1);
    setSourceColor(color);
    cairo_fill(cr);
}

void CDrawContext::clearRect(const CRect& rect)
{
    Scope scope(*this);
    // CLEAR sets the covered pixels to transparent inside the clip; the Scope's restore brings
    // back the normal operator.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_fill(cr);
}

bool CDrawContext::selectFont(bool antialias)
{
    // With no font or a size of 0 or less, nothing is set and callers draw nothing.
    if (!state.font || state.fontSize <= 0)
        return false;
    cairo_font_face_t* face = state.font->getFontFace(state.fontStyle);
    if (!face)
        return false;
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, state.fontSize);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    // Hinting of metrics is off, so advance widths are not rounded to whole pixels and widths
    // measured here match the drawn text.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    return true;
}

void CDrawContext::drawString(std::string_view text, const CRect& rect, CHoriTxtAlign align, bool antialias)
{
    if (text.empty())
        return;
    Scope scope(*this);
    if (!selectFont(antialias))
        return;
    // A copy gives cairo the NUL-terminated string it needs, which a string_view does not promise.
    const std::string s(text);
    cairo_text_extents_t te;
    cairo_text_extents(cr, s.c_str(), &te);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    double x = rect.left;
    // For a rectangle 100 wide and an advance of 40, centring puts x at left plus 30.
    if (align == kCenterText)
        x = rect.left + (rect.getWidth() - te.x_advance) / 2;
    else if (align == kRightText)
        x = rect.right - te.x_advance;
    // The line's ascent-to-descent box is centred on the rectangle.
    const double y = rect.top + (rect.getHeight() + fe.ascent - fe.descent) / 2;
    cairo_move_to(cr, x, y);
    setSourceColor(state.fontColor);
    cairo_show_text(cr, s.c_str());
}

void CDrawContext::drawString(std::string_view text, const CPoint& point, bool antialias)
{
    if (text.empty())
        return;
    Scope scope(*this);
    if (!selectFont(antialias))
        return;
    const std::string s(text);
    // The point is the baseline's left end, with no vertical adjustment.
    cairo_move_to(cr, point.x, point.y);
    setSourceColor(state.fontColor);
    cairo_show_text(cr, s.c_str());
}

CCoord CDrawContext::getStringWidth(std::string_view text)
{
    if (text.empty())
        return 0;
    // This uses a plain save and restore, with no Scope, so neither clip nor transform apply; the
    // restore drops the font it selected.
    cairo_save(cr);
    CCoord width = 0;
    if (selectFont(true)) {
        const std::string s(text);
        cairo_text_extents_t te;
        cairo_text_extents(cr, s.c_str(), &te);
        width = te.x_advance;
    }
    cairo_restore(cr);
    return width;
}

CDrawContext::Transform::Transform(CDrawContext& c, const CGraphicsTransform& t)
    : context(c), previous(c.transform)
{
    // The previous transform is kept by value, so nested Transforms must end in reverse order for
    // each destructor to restore the right one.
    context.transform = previous * t;
}

CDrawContext::Transform::~Transform() { context.transform = previous; }

} // namespace VSTGUI
