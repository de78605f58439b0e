// The product-name button and the credits and key-help panel it opens.
#pragma once

#include "gui/palette.hpp"
#include "platform/vstgui/control.hpp"
#include "platform/vstgui/font.hpp"

#include <string>
#include <string_view>

namespace Steinberg {
namespace Vst {

// The help columns: lines split by line feeds, cells within a line by "|".
extern const std::string_view barBoxHelpText;
extern const std::string_view knobHelpText;
extern const std::string_view warningHelpText;

// A large panel over the window; hidden until the splash label shows it, hidden again
// by a left click on it.
class CreditView : public VSTGUI::CControl {
public:
    CreditView(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, Palette& palette);
    CreditView(const CreditView& other);

    VSTGUI::CView* newCopy() const override { return new CreditView(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    double fontSize = 12;
    double fontSizeTitle = 18;
    VSTGUI::CFontDesc* fontIdTitle = nullptr;
    VSTGUI::CFontDesc* fontIdText = nullptr;
    Palette& palette;
    bool isMouseEntered = false;

protected:
    ~CreditView() noexcept override;
};

// A framed button with the product name; any click shows the credits panel.
class SplashLabel : public VSTGUI::CControl {
public:
    SplashLabel(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, CreditView* creditView,
                std::string label, Palette& palette);
    SplashLabel(const SplashLabel& other);

    VSTGUI::CView* newCopy() const override { return new SplashLabel(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    void setDefaultBorderWidth(double width) { defaultBorderWidth = width; }
    void setHighlightBorderWidth(double width) { highlightBorderWidth = width; }

    CreditView* creditView;
    std::string label;
    double fontSize = 18;
    VSTGUI::CFontDesc* fontId = nullptr;
    Palette& palette;
    double defaultBorderWidth = 1.0;
    double highlightBorderWidth = 2.0;
    bool isMouseEntered = false;

protected:
    ~SplashLabel() noexcept override;
};

} // namespace Vst
} // namespace Steinberg
