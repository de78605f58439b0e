// Plain value types of the window kit: coordinates, points, rectangles, colours,
// affine transforms and stroke styles.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace VSTGUI {

using CCoord = double;

// A position or, in getSize and the (origin, size) rectangle constructor, a width and height; both
// fields are doubles, so fractional pixels are kept as they are.
struct CPoint {
    CCoord x = 0;
    CCoord y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(CCoord x_, CCoord y_) : x(x_), y(y_) {}

    // Moves the point in place and returns it, so calls chain: (0,0).offset(2,3).offset(1,1) ends
    // at (3,4).
    constexpr CPoint& offset(CCoord dx, CCoord dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    constexpr CPoint& offset(const CPoint& delta) { return offset(delta.x, delta.y); }
    constexpr CPoint& offsetInverse(const CPoint& delta) { return offset(-delta.x, -delta.y); }
    // Assigns both coordinates at once and returns the point for chaining.
    constexpr CPoint& operator()(CCoord x_, CCoord y_)
    {
        x = x_;
        y = y_;
        return *this;
    }
    constexpr CPoint& operator+=(const CPoint& other) { return offset(other); }
    constexpr CPoint& operator-=(const CPoint& other) { return offsetInverse(other); }
    constexpr CPoint operator+(const CPoint& other) const { return {x + other.x, y + other.y}; }
    constexpr CPoint operator-(const CPoint& other) const { return {x - other.x, y - other.y}; }
    constexpr CPoint operator-() const { return {-x, -y}; }
    // Exact comparison of both doubles, so points reached by different arithmetic can differ by
    // rounding and compare unequal.
    constexpr bool operator==(const CPoint& other) const = default;
};

// Stored as four edges rather than origin and size; width and height are derived, and a rectangle
// whose right lies left of its left has a negative width. CRect({10,20},{30,40}) gives edges
// (10,20,40,60).
struct CRect {
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}
    // An origin and a size, as the kit's (origin, size) constructor takes them.
    constexpr CRect(const CPoint& origin, const CPoint& size)
        : left(origin.x), top(origin.y), right(origin.x + size.x), bottom(origin.y + size.y)
    {
    }

    constexpr CRect& operator()(CCoord l, CCoord t, CCoord r, CCoord b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
        return *this;
    }
    constexpr bool operator==(const CRect& other) const = default;

    constexpr CCoord getWidth() const { return right - left; }
    constexpr CCoord getHeight() const { return bottom - top; }
    // Keeps left fixed and moves right; setHeight likewise keeps top fixed.
    constexpr CRect& setWidth(CCoord width)
    {
        right = left + width;
        return *this;
    }
    constexpr CRect& setHeight(CCoord height)
    {
        bottom = top + height;
        return *this;
    }
    constexpr CPoint getTopLeft() const { return {left, top}; }
    constexpr CPoint getTopRight() const { return {right, top}; }
    constexpr CPoint getBottomLeft() const { return {left, bottom}; }
    constexpr CPoint getBottomRight() const { return {right, bottom}; }
    constexpr CPoint getSize() const { return {getWidth(), getHeight()}; }
    // Midpoint of the edges: (10,20,40,60) gives (25,40).
    constexpr CPoint getCenter() const { return {left + getWidth() / 2, top + getHeight() / 2}; }
    constexpr CRect& setTopLeft(const CPoint& p)
    {
        left = p.x;
        top = p.y;
        return *this;
    }
    constexpr CRect& setBottomRight(const CPoint& p)
    {
        right = p.x;
        bottom = p.y;
        return *this;
    }
    // Keeps the top-left corner and moves the bottom-right one.
    constexpr CRect& setSize(const CPoint& size)
    {
        setWidth(size.x);
        return setHeight(size.y);
    }

    constexpr CRect& offset(CCoord dx, CCoord dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    constexpr CRect& offset(const CPoint& delta) { return offset(delta.x, delta.y); }
    constexpr CRect& offsetInverse(const CPoint& delta) { return offset(-delta.x, -delta.y); }
    // Shifts by the difference to the target, so the size is kept: (10,20,40,60).moveTo(0,0) gives
    // (0,0,30,40).
    constexpr CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }
    constexpr CRect& moveTo(const CPoint& p) { return moveTo(p.x, p.y); }
    // Moves each edge inward, so width shrinks by 2*dx: (0,0,30,40).inset(5,5) gives (5,5,25,35).
    // Too large an inset leaves right below left, which isEmpty reports; extend passes negated
    // values to grow instead.
    constexpr CRect& inset(CCoord dx, CCoord dy)
    {
        left += dx;
        right -= dx;
        top += dy;
        bottom -= dy;
        return *this;
    }
    constexpr CRect& inset(const CPoint& delta) { return inset(delta.x, delta.y); }
    constexpr CRect& extend(CCoord dx, CCoord dy) { return inset(-dx, -dy); }

    // True for zero or negative width or height.
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    // Half-open: the right and bottom edges lie outside.
    constexpr bool pointInside(const CPoint& p) const
    {
        // For (0,0,10,10), x = 9.5 is inside and x = 10 is not.
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr bool rectInside(const CRect& r) const
    {
        // Edges may touch, so a rectangle counts as inside itself.
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    constexpr bool rectOverlap(const CRect& r) const
    {
        // Strict comparisons: (0,0,10,10) and (10,0,20,10) share only an edge and do not overlap.
        return right > r.left && left < r.right && bottom > r.top && top < r.bottom;
    }
    // Clips this rectangle to r; a rectangle outside r becomes empty at r's edge.
    constexpr CRect& bound(const CRect& r)
    {
        // Each edge is clamped into r: (5,5,50,50) bound to (0,0,20,20) gives (5,5,20,20);
        // (30,30,40,40) collapses to (20,20,20,20). The checks below collapse an inverted result
        // instead of keeping it.
        left = std::clamp(left, r.left, r.right);
        right = std::clamp(right, r.left, r.right);
        top = std::clamp(top, r.top, r.bottom);
        bottom = std::clamp(bottom, r.top, r.bottom);
        if (right < left)
            right = left;
        if (bottom < top)
            bottom = top;
        return *this;
    }
    constexpr CRect& unite(const CRect& r)
    {
        // Empty rectangles add nothing, and an empty one is replaced outright so its stale
        // position cannot stretch the union.
        if (r.isEmpty())
            return *this;
        if (isEmpty())
            return *this = r;
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
        return *this;
    }
    constexpr CRect& normalize()
    {
        // Swaps edges so width and height are never negative afterwards.
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
        return *this;
    }
    // Grows the rectangle outward to whole pixels.
    CRect& makeIntegral()
    {
        // Floor on the top-left, ceiling on the bottom-right: (0.5,0.2,10.1,9.9) becomes
        // (0,0,11,10), never smaller than before.
        left = std::floor(left);
        top = std::floor(top);
        right = std::ceil(right);
        bottom = std::ceil(bottom);
        return *this;
    }
};

// Eight-bit channels; the default is opaque white.
struct CColor {
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    uint8_t alpha = 255;

    constexpr CColor() = default;
    constexpr CColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) : red(r), green(g), blue(b), alpha(a) {}
    constexpr bool operator==(const CColor& other) const = default;

    // Maps 0..255 to 0..1: 255 gives 1.0, 127 about 0.498.
    constexpr double normRed() const { return red / 255.0; }
    constexpr double normGreen() const { return green / 255.0; }
    constexpr double normBlue() const { return blue / 255.0; }
    constexpr double normAlpha() const { return alpha / 255.0; }
};

// White with zero alpha, so it differs from other transparent colours under operator==.
inline constexpr CColor kTransparentCColor{255, 255, 255, 0};
inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kGreyCColor{127, 127, 127, 255};
inline constexpr CColor kRedCColor{255, 0, 0, 255};
inline constexpr CColor kGreenCColor{0, 255, 0, 255};
inline constexpr CColor kBlueCColor{0, 0, 255, 255};

// x' = m11 x + m12 y + dx, y' = m21 x + m22 y + dy (the cairo matrix layout).
struct CGraphicsTransform {
    // Defaults form the identity.
    double m11 = 1;
    double m12 = 0;
    double m21 = 0;
    double m22 = 1;
    double dx = 0;
    double dy = 0;

    constexpr CGraphicsTransform() = default;
    constexpr CGraphicsTransform(double m11_, double m12_, double m21_, double m22_, double dx_, double dy_)
        : m11(m11_), m12(m12_), m21(m21_), m22(m22_), dx(dx_), dy(dy_)
    {
    }
    constexpr bool operator==(const CGraphicsTransform& other) const = default;

    // Exact comparison with the identity, so a rotation by 360 degrees, left with rounding error,
    // does not count.
    constexpr bool isInvariant() const { return *this == CGraphicsTransform(); }

    // Each operation applies after what the transform already does.
    constexpr CGraphicsTransform& translate(double x, double y)
    {
        // Adds to the offsets directly, so the shift comes after the linear part: scale(2,2) then
        // translate(5,0) maps (1,0) to (7,0).
        dx += x;
        dy += y;
        return *this;
    }
    constexpr CGraphicsTransform& translate(const CPoint& p) { return translate(p.x, p.y); }
    // Premultiplies, so any earlier translation is scaled too: translate(5,0) then scale(2,2) maps
    // (0,0) to (10,0).
    constexpr CGraphicsTransform& scale(double sx, double sy)
    {
        *this = CGraphicsTransform(sx, 0, 0, sy, 0, 0) * *this;
        return *this;
    }
    CGraphicsTransform& rotate(double degrees)
    {
        // Degrees to radians; with this matrix a 90 degree turn maps (1,0) to about (0,1).
        const double r = degrees * std::numbers::pi / 180.0;
        const double c = std::cos(r);
        const double s = std::sin(r);
        *this = CGraphicsTransform(c, -s, s, c, 0, 0) * *this;
        return *this;
    }

    // (a * b) applies b first, then a.
    constexpr CGraphicsTransform operator*(const CGraphicsTransform& b) const
    {
        // Row-by-column product of the linear parts; b's translation goes through this transform's
        // linear part before dx and dy are added.
        return {m11 * b.m11 + m12 * b.m21, m11 * b.m12 + m12 * b.m22, m21 * b.m11 + m22 * b.m21,
                m21 * b.m12 + m22 * b.m22, m11 * b.dx + m12 * b.dy + dx, m21 * b.dx + m22 * b.dy + dy};
    }

    constexpr CPoint transform(const CPoint& p) const
    {
        return {m11 * p.x + m12 * p.y + dx, m21 * p.x + m22 * p.y + dy};
    }
    // The bounding box of the transformed corners.
    constexpr CRect transform(const CRect& r) const
    {
        // All four corners are needed because after a rotation any one of them can be the extreme;
        // a 45 degree turn of a square gives a larger box.
        const CPoint a = transform(r.getTopLeft());
        const CPoint b = transform(r.getTopRight());
        const CPoint c = transform(r.getBottomLeft());
        const CPoint d = transform(r.getBottomRight());
        return {std::min({a.x, b.x, c.x, d.x}), std::min({a.y, b.y, c.y, d.y}), std::max({a.x, b.x, c.x, d.x}),
                std::max({a.y, b.y, c.y, d.y})};
    }
    // A singular transform inverts to the identity.
    constexpr CGraphicsTransform inverse() const
    {
        // Only an exactly zero determinant is caught; a nearly singular one yields very large
        // entries.
        const double det = m11 * m22 - m12 * m21;
        if (det == 0)
            return {};
        const double i11 = m22 / det;
        const double i12 = -m12 / det;
        const double i21 = -m21 / det;
        const double i22 = m11 / det;
        // The inverse offset is the inverted linear part applied to the negated offset:
        // translate(5,0) inverts to an offset of -5.
        return {i11, i12, i21, i22, -(i11 * dx + i12 * dy), -(i21 * dx + i22 * dy)};
    }
};

// Cap, join and dash settings for stroked lines; dash lengths are held in the style's own vector.
class CLineStyle {
public:
    enum LineCap { kLineCapButt = 0, kLineCapRound, kLineCapSquare };
    enum LineJoin { kLineJoinMiter = 0, kLineJoinRound, kLineJoinBevel };
    using CoordVector = std::vector<CCoord>;

    CLineStyle(LineCap cap = kLineCapButt, LineJoin join = kLineJoinMiter, CCoord dashPhase = 0,
               uint32_t dashCount = 0, const CCoord* dashLengths = nullptr)
        : lineCap(cap), lineJoin(join), phase(dashPhase)
    {
        // A null pointer means no dashes whatever dashCount says; otherwise exactly dashCount
        // lengths are read.
        if (dashLengths)
            lengths.assign(dashLengths, dashLengths + dashCount);
    }
    CLineStyle(LineCap cap, LineJoin join, CCoord dashPhase, const CoordVector& dashLengths)
        : lineCap(cap), lineJoin(join), phase(dashPhase), lengths(dashLengths)
    {
    }
    // Compares every field, including each dash length.
    bool operator==(const CLineStyle& other) const = default;

    LineCap getLineCap() const { return lineCap; }
    LineJoin getLineJoin() const { return lineJoin; }
    CCoord getDashPhase() const { return phase; }
    // The count is derived from the stored lengths, so it cannot fall out of step with them.
    uint32_t getDashCount() const { return static_cast<uint32_t>(lengths.size()); }
    const CoordVector& getDashLengths() const { return lengths; }
    void setLineCap(LineCap cap) { lineCap = cap; }
    void setLineJoin(LineJoin join) { lineJoin = join; }
    void setDashPhase(CCoord dashPhase) { phase = dashPhase; }
    void setDashLengths(const CoordVector& dashLengths) { lengths = dashLengths; }

private:
    LineCap lineCap;
    LineJoin lineJoin;
    CCoord phase;
    CoordVector lengths;
};

// Butt caps, miter joins and no dashes.
inline const CLineStyle kLineSolid{};
// One unit drawn, one unit skipped, from phase 0.
inline const CLineStyle kLineOnOffDash{CLineStyle::kLineCapButt, CLineStyle::kLineJoinMiter, 0, {1, 1}};

} // namespace VSTGUI
