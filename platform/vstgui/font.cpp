/*
 * Resolves a font description to cairo faces through fontconfig, lazily, with one cached slot per
 * combination of the bold and italic bits of the style asked for. Each slot is looked up at most
 * once, success or not, until clearFaces destroys the faces and resets every slot, which happens
 * when the name changes and when the font is destroyed. The getters all go through resolve, so the
 * first one called for a style pays for the lookup.
 */
#include "platform/vstgui/font.hpp"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>

namespace VSTGUI {

namespace {

// Bold gives 1 and italic 2, so bold italic is slot 3; the underline and strikethrough bits pick
// no slot.
int slotOf(int32_t style) { return ((style & kBoldFace) ? 1 : 0) | ((style & kItalicFace) ? 2 : 0); }

std::string patternString(FcPattern* pattern, const char* object)
{
    // The string belongs to the pattern, so it is copied into a std::string before the pattern is
    // destroyed; a missing value gives an empty string.
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) == FcResultMatch && value)
        return reinterpret_cast<const char*>(value);
    return {};
}

} // namespace

CFontDesc::CFontDesc(const std::string& name_, const CCoord& size_, int32_t style_)
    : name(name_), size(size_), style(style_)
{
}

// The copy takes name, size and style but none of the resolved faces; it resolves its own.
CFontDesc::CFontDesc(const CFontDesc& other)
    : IReference(), AtomicReferenceCounted(other), name(other.name), size(other.size), style(other.style)
{
}

CFontDesc::~CFontDesc() noexcept { clearFaces(); }

void CFontDesc::setName(const std::string& newName)
{
    // The same name keeps the cached faces.
    if (newName == name)
        return;
    name = newName;
    clearFaces();
}

void CFontDesc::clearFaces() noexcept
{
    for (auto& slot : faces) {
        if (slot.face)
            cairo_font_face_destroy(slot.face);
        slot = Resolved{};
    }
}

const CFontDesc::Resolved& CFontDesc::resolve(int32_t forStyle) const
{
    Resolved& slot = faces[slotOf(forStyle)];
    if (slot.done)
        return slot;
    // Marking the slot done before the lookup means a failed lookup is not retried; the slot keeps
    // a null face.
    slot.done = true;

    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return slot;
    // An empty name asks fontconfig for sans-serif.
    const std::string family = name.empty() ? "sans-serif" : name;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, (forStyle & kBoldFace) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (forStyle & kItalicFace) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Fontconfig expects the configuration's and the default substitutions before matching.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) {
        std::fprintf(stderr, "Brimlark: no font found for \"%s\"\n", family.c_str());
        return slot;
    }
    slot.family = patternString(match, FC_FAMILY);
    slot.styleName = patternString(match, FC_STYLE);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match); // the face keeps its own reference on the pattern
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "Brimlark: font \"%s\" cannot be used\n", family.c_str());
        cairo_font_face_destroy(face);
        return slot;
    }
    slot.face = face;
    return slot;
}

// Each getter resolves on demand, so all three agree on one cached slot for a style.
cairo_font_face_t* CFontDesc::getFontFace(int32_t forStyle) const { return resolve(forStyle).face; }
std::string CFontDesc::getResolvedFamily(int32_t forStyle) const { return resolve(forStyle).family; }
std::string CFontDesc::getResolvedStyle(int32_t forStyle) const { return resolve(forStyle).styleName; }

} // namespace VSTGUI
