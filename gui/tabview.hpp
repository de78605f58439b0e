// A row of named tabs over a body; each tab shows its own list of views.
#pragma once

#include "gui/palette.hpp"
#include "platform/vstgui/control.hpp"
#include "platform/vstgui/font.hpp"

#include <string>
#include <utility>
#include <vector>

namespace VSTGUI {

// The views are not children: the caller adds them to the tab view's container, above
// it, and the tab view only switches their visibility.
class TabView : public CControl {
public:
    struct Tab {
        std::string name;
        float left = 0;
        float top = 0;
        float right = 0;
        float bottom = 0;
        float width = 0;
        float height = 0;
        bool isMouseEntered = false;
    };

    // Takes a reference of its own on fontId.
    TabView(const std::vector<std::string>& tabNames, CFontDesc* fontId, Palette& palette, const CRect& size,
            float tabHeight);
    TabView(const TabView& other);

    CView* newCopy() const override { return new TabView(*this); }

    // Takes a reference on view; nothing for a null view or an unknown tab.
    void addWidget(size_t index, CView* view);
    // A knob and its caption, as the editor's knob factory returns them.
    template <typename First, typename Second> void addWidgets(size_t index, const std::pair<First*, Second*>& views)
    {
        addWidget(index, views.first);
        addWidget(index, views.second);
    }
    // Shows the active tab's views and hides every other tab's.
    void refreshTab();
    // The point, in the parent's coordinates, lies on the tab bar.
    bool isInTabBar(const CPoint& point) const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    using CControl::onWheel;

    std::vector<std::vector<CView*>> widgets;
    std::vector<Tab> tabs;
    size_t activeTab = 0;
    float tabHeight;
    CFontDesc* fontId;
    Palette& palette;
    bool isMouseEntered = false;

protected:
    ~TabView() noexcept override;

private:
    static bool inTab(const Tab& tab, float x, float y);
};

} // namespace VSTGUI
