// Static text of the editor window: a line of text, and a bold group title between
// two rules. Neither carries a parameter or handles input.
#pragma once

#include "gui/palette.hpp"
#include "platform/vstgui/control.hpp"
#include "platform/vstgui/font.hpp"

#include <string>

namespace VSTGUI {

class Label : public CControl {
public:
    // Takes over the caller's reference on fontId.
    Label(const CRect& size, IControlListener* listener, Palette& palette, const std::string& text,
          CHoriTxtAlign align, CFontDesc* fontId);
    Label(const Label& other);

    CView* newCopy() const override { return new Label(*this); }
    void draw(CDrawContext* context) override;

    std::string text;
    CFontDesc* fontId;
    Palette& palette;
    CHoriTxtAlign align;

protected:
    ~Label() noexcept override;
};

class GroupLabel : public CControl {
public:
    // Takes over the caller's reference on fontId.
    GroupLabel(const CRect& size, IControlListener* listener, Palette& palette, const std::string& text,
               CFontDesc* fontId);
    GroupLabel(const GroupLabel& other);

    CView* newCopy() const override { return new GroupLabel(*this); }
    void draw(CDrawContext* context) override;

    std::string text;
    CFontDesc* fontId;
    Palette& palette;
    double lineWidth = 2.0;
    double margin = 10.0;

protected:
    ~GroupLabel() noexcept override;
};

} // namespace VSTGUI
