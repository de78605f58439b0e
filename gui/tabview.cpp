/*
 * Draws a row of equal-width tabs across the top of the control and a body below them, and picks
 * which tab's views are visible. A click or wheel turn on the bar changes activeTab. refreshTab
 * then shows only the views listed for that tab, and invalid() asks for a redraw. Tab rectangles
 * are kept in the control's own coordinates, so the mouse handlers subtract size.left and size.top
 * before hit testing. Views and the font are reference-counted: remembered on add or copy and
 * forgotten in the destructor.
 */
#include "gui/tabview.hpp"

#include "platform/vstgui/drawcontext.hpp"

namespace VSTGUI {

TabView::TabView(const std::vector<std::string>& tabNames, CFontDesc* fontId_, Palette& palette_, const CRect& size_,
                 float tabHeight_)
    : CControl(size_, nullptr, -1, nullptr), tabHeight(tabHeight_), fontId(fontId_), palette(palette_)
{
    if (fontId)
        fontId->remember();
    // Without names there is no tab: only the body is drawn (and no division by zero).
    if (!tabNames.empty()) {
        // Each tab gets an equal share of the width, e.g. a width of 300 with three names gives
        // 100 each, so tab i spans 100*i to 100*i+100.
        const float tabWidth = static_cast<float>(getWidth()) / static_cast<float>(tabNames.size());
        for (size_t i = 0; i < tabNames.size(); ++i) {
            Tab tab;
            tab.name = tabNames[i];
            tab.left = static_cast<float>(i) * tabWidth;
            tab.top = 0;
            tab.width = tabWidth;
            tab.height = tabHeight;
            tab.right = tab.left + tab.width;
            tab.bottom = tab.top + tab.height;
            tabs.push_back(std::move(tab));
        }
    }
    // One view list per tab, so addWidget's bounds check against widgets.size() is a check against
    // the tab count; with no names every addWidget is ignored.
    widgets.resize(tabs.size());
}

// The copy shares the same view pointers and font, so it takes its own reference on each to
// balance the forget calls in its destructor.
TabView::TabView(const TabView& other)
    : IReference(), CControl(other), widgets(other.widgets), tabs(other.tabs), activeTab(other.activeTab),
      tabHeight(other.tabHeight), fontId(other.fontId), palette(other.palette), isMouseEntered(other.isMouseEntered)
{
    if (fontId)
        fontId->remember();
    for (auto& list : widgets)
        for (CView* view : list)
            view->remember();
}

TabView::~TabView() noexcept
{
    if (fontId)
        fontId->forget();
    for (auto& list : widgets)
        for (CView* view : list)
            view->forget();
}

void TabView::addWidget(size_t index, CView* view)
{
    // Visibility is not touched here; a newly added view keeps its state until the next
    // refreshTab.
    if (!view || index >= widgets.size())
        return;
    view->remember();
    widgets[index].push_back(view);
}

void TabView::refreshTab()
{
    // A view listed twice or under two tabs takes the visibility of whichever entry is visited
    // last.
    for (size_t i = 0; i < widgets.size(); ++i)
        for (CView* view : widgets[i])
            view->setVisible(i == activeTab);
}

bool TabView::isInTabBar(const CPoint& point) const
{
    // The bar spans the full width and tabHeight downward from the top, edges included, whatever
    // the tab count.
    return size.left <= point.x && point.x <= size.right && size.top <= point.y && point.y <= size.top + tabHeight;
}

bool TabView::inTab(const Tab& tab, float x, float y)
{
    // Edges are inclusive, so a point on the border of two neighbours matches both; onMouseDown
    // stops at the first, the left one.
    return tab.left <= x && x <= tab.right && tab.top <= y && y <= tab.bottom;
}

CMouseEventResult TabView::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (tabs.empty() || !isInTabBar(where))
        return kMouseEventNotHandled;
    if (buttons.getButtonState() != kLButton)
        return kMouseEventNotHandled;
    // Converted to the control's own coordinates, where the tab rectangles live.
    const auto x = static_cast<float>(where.x - size.left);
    const auto y = static_cast<float>(where.y - size.top);
    for (size_t i = 0; i < tabs.size(); ++i)
        if (inTab(tabs[i], x, y)) {
            activeTab = i;
            break;
        }
    // Runs whether or not activeTab changed, so a click on the current tab still refreshes and
    // repaints.
    refreshTab();
    invalid();
    return kMouseEventHandled;
}

bool TabView::onWheel(const CPoint& where, const CMouseWheelAxis&, const float& distance, const CButtonState&)
{
    if (distance == 0 || tabs.empty() || !isInTabBar(where))
        return false;
    // A positive distance steps to the previous tab and wraps, e.g. with 3 tabs 0 goes to 2; a
    // negative one steps forward, 2 going to 0.
    if (distance > 0)
        activeTab = activeTab == 0 ? tabs.size() - 1 : activeTab - 1;
    else
        activeTab = activeTab + 1 >= tabs.size() ? 0 : activeTab + 1;
    refreshTab();
    invalid();
    return true;
}

CMouseEventResult TabView::onMouseEntered(CPoint&, const CButtonState&)
{
    isMouseEntered = true;
    return kMouseEventHandled;
}

CMouseEventResult TabView::onMouseMoved(CPoint& where, const CButtonState&)
{
    // Moves that arrive before onMouseEntered are left to others.
    if (!isMouseEntered)
        return kMouseEventNotHandled;
    const auto x = static_cast<float>(where.x - size.left);
    const auto y = static_cast<float>(where.y - size.top);
    for (auto& tab : tabs)
        tab.isMouseEntered = inTab(tab, x, y);
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult TabView::onMouseExited(CPoint&, const CButtonState&)
{
    isMouseEntered = false;
    for (auto& tab : tabs)
        tab.isMouseEntered = false;
    invalid();
    return kMouseEventHandled;
}

void TabView::draw(CDrawContext* context)
{
    context->setDrawMode(kAntiAliasing);
    // Drawing from here on is in local coordinates, matching the tab rectangles.
    CDrawContext::Transform transform(*context, CGraphicsTransform().translate(size.left, size.top));
    const double W = getWidth();
    const double H = getHeight();

    context->setFont(fontId, 0, -1);
    context->setFontColor(palette.foreground);
    context->setFrameColor(palette.border);
    context->setLineWidth(1);
    // Inactive tabs are drawn first, with a 1-pixel border, so the active tab's 2-pixel outline is
    // drawn over them.
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (i == activeTab)
            continue;
        const Tab& tab = tabs[i];
        const CRect rect(tab.left, tab.top, tab.right, tab.bottom);
        context->setFillColor(tab.isMouseEntered ? palette.overlayHighlight : palette.boxBackground);
        context->drawRect(rect, kDrawFilledAndStroked);
        context->drawString(tab.name, rect, kCenterText, true);
    }

    context->setFillColor(palette.background);
    context->setFrameColor(palette.border);
    context->setLineWidth(2);
    if (activeTab < tabs.size()) {
        const Tab& active = tabs[activeTab];
        const double l = active.left;
        const double r = active.right;
        const double h = active.height;
        // The active tab and the body form one outline, with no stroke under the active tab, so it
        // opens into the body. E.g. W=300, H=200, h=20 and a tab from 100 to 200 run
        // (0,20),(100,20),(100,0),(200,0),(200,20),(300,20),(300,200),(0,200).
        context->drawPolygon({{0, h}, {l, h}, {l, 0}, {r, 0}, {r, h}, {W, h}, {W, H}, {0, H}, {0, h}},
                             kDrawFilledAndStroked);
        context->drawString(active.name, CRect(active.left, active.top, active.right, active.bottom), kCenterText,
                            true);
    } else {
        // With no tabs only the body is drawn, still starting tabHeight below the top.
        const double h = tabHeight;
        context->drawPolygon({{0, h}, {W, h}, {W, H}, {0, H}, {0, h}}, kDrawFilledAndStroked);
    }

    setDirty(false);
}

} // namespace VSTGUI
