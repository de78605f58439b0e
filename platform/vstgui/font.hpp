// Font descriptions, resolved to a face through fontconfig when first drawn.
#pragma once

#include "platform/vstgui/base.hpp"
#include "platform/vstgui/geometry.hpp"

#include <cstdint>
#include <string>

typedef struct _cairo_font_face cairo_font_face_t;

namespace VSTGUI {

enum CTxtFace : int32_t {
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
    kUnderlineFace = 1 << 3,
    kStrikethroughFace = 1 << 4,
};

class CFontDesc : public AtomicReferenceCounted {
public:
    CFontDesc(const std::string& name = "", const CCoord& size = 0, int32_t style = kNormalFace);
    CFontDesc(const CFontDesc& other);
    CFontDesc& operator=(const CFontDesc&) = delete;

    const std::string& getName() const { return name; }
    const CCoord& getSize() const { return size; }
    const int32_t& getStyle() const { return style; }
    void setName(const std::string& newName);
    void setSize(CCoord newSize) { size = newSize; }
    void setStyle(int32_t newStyle) { style = newStyle; }

    // The face fontconfig picks for this family with the weight and slant of style
    // (bold and italic bits only); null when nothing matches. Kept until the font goes.
    cairo_font_face_t* getFontFace(int32_t forStyle) const;
    // Family and style names of the face picked for forStyle, e.g. "DejaVu Sans" "Bold".
    std::string getResolvedFamily(int32_t forStyle) const;
    std::string getResolvedStyle(int32_t forStyle) const;

protected:
    ~CFontDesc() noexcept override;

private:
    struct Resolved {
        cairo_font_face_t* face = nullptr;
        std::string family;
        std::string styleName;
        bool done = false;
    };
    const Resolved& resolve(int32_t forStyle) const;
    void clearFaces() noexcept;

    std::string name;
    CCoord size;
    int32_t style;
    // One slot per combination of the bold and italic bits.
    mutable Resolved faces[4];
};

using CFontRef = CFontDesc*;

} // namespace VSTGUI
