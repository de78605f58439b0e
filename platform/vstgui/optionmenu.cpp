/*
 * Draws a control's value as text on a filled background with an optional frame, and builds a
 * pop-up choice menu on that display whose value is the index of the current entry. A press on the
 * menu calls popup, which measures the entries, places a list below or above the control inside
 * the frame, and adds a view covering the whole frame that takes the keys. That view tracks a
 * highlighted row by pointer and arrow keys; a press, Return, Enter or Escape calls closePopup
 * first and then selectEntry, which sets the value and notifies the listener inside a begin and
 * end edit. The menu holds a reference on itself while its list is open, so closePopup can destroy
 * it and callers keep their own SharedPointer across the call.
 */
#include "platform/vstgui/optionmenu.hpp"

#include "platform/vstgui/frame.hpp"

#include <algorithm>
#include <cmath>

namespace VSTGUI {

// ---- CParamDisplay -------------------------------------------------------------

CParamDisplay::CParamDisplay(const CRect& size_, CBitmap* background, int32_t style_)
    : CControl(size_, nullptr, -1, background), font(makeOwned<CFontDesc>("sans-serif", 12, kNormalFace)),
      style(style_)
{
}

// IReference is constructed explicitly in the initialiser list of this copy constructor.
CParamDisplay::CParamDisplay(const CParamDisplay& other)
    : IReference(), CControl(other), font(other.font), fontColor(other.fontColor), backColor(other.backColor),
      frameColor(other.frameColor), frameWidth(other.frameWidth), horiAlign(other.horiAlign), style(other.style)
{
}

CParamDisplay::~CParamDisplay() noexcept = default;

void CParamDisplay::setFont(CFontRef newFont)
{
    // Every setter here returns early when nothing changes, so no redraw is requested; fonts are
    // compared by pointer, so an equal but distinct font object still redraws.
    if (newFont == font.get())
        return;
    font = newFont;
    invalid();
}

void CParamDisplay::setFontColor(const CColor& color)
{
    if (color == fontColor)
        return;
    fontColor = color;
    invalid();
}

void CParamDisplay::setBackColor(const CColor& color)
{
    if (color == backColor)
        return;
    backColor = color;
    invalid();
}

void CParamDisplay::setFrameColor(const CColor& color)
{
    if (color == frameColor)
        return;
    frameColor = color;
    invalid();
}

void CParamDisplay::setFrameWidth(CCoord width)
{
    if (width == frameWidth)
        return;
    frameWidth = width;
    invalid();
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign align)
{
    if (align == horiAlign)
        return;
    horiAlign = align;
    invalid();
}

void CParamDisplay::setStyle(int32_t newStyle)
{
    if (newStyle == style)
        return;
    style = newStyle;
    invalid();
}

std::string CParamDisplay::getDisplayString() const
{
    char text[32];
    // Default text is the value with two decimals, 0.5 giving "0.50"; snprintf cuts anything
    // longer than 31 characters.
    std::snprintf(text, sizeof(text), "%.2f", static_cast<double>(value));
    return text;
}

void CParamDisplay::drawBack(CDrawContext* context)
{
    context->setFillColor(backColor);
    context->drawRect(size, kDrawFilled);
}

void CParamDisplay::drawText(CDrawContext* context, const std::string& text)
{
    if (style & kNoTextStyle)
        return;
    context->setFont(font.get());
    context->setFontColor(fontColor);
    CRect textRect = size;
    // Inset by the frame width plus two on each side so the text stays clear of the frame line.
    textRect.inset(frameWidth + 2, 0);
    context->drawString(text, textRect, horiAlign, true);
}

void CParamDisplay::drawFrame(CDrawContext* context)
{
    // No frame at all for a zero or negative width.
    if ((style & kNoFrame) || frameWidth <= 0)
        return;
    context->setFrameColor(frameColor);
    context->setLineWidth(frameWidth);
    context->setLineStyle(CLineStyle());
    CRect r = size;
    // Even widths are centred on a pixel boundary; keep the whole line inside.
    const CCoord half = std::floor(frameWidth / 2);
    r.inset(half, half);
    context->drawRect(r, kDrawStroked);
}

void CParamDisplay::draw(CDrawContext* context)
{
    // Back, then text, then frame, so the frame lies over any text that reaches the edge.
    if (!(style & kNoDrawStyle)) {
        context->setDrawMode(kAntiAliasing);
        drawBack(context);
        drawText(context, getDisplayString());
        drawFrame(context);
    }
    // Cleared even when nothing was drawn, so a view with kNoDrawStyle does not stay dirty.
    setDirty(false);
}

// ---- CMenuItem -----------------------------------------------------------------

CMenuItem::CMenuItem(const std::string& title_, int32_t flags_, int32_t tag_) : title(title_), flags(flags_), tag(tag_) {}

CMenuItem::CMenuItem(const CMenuItem& other)
    : IReference(), CBaseObject(other), title(other.title), flags(other.flags), tag(other.tag)
{
}

// ---- the pop-up list -------------------------------------------------------------

// Covers the whole frame while open, so a press outside the list closes it.
class COptionMenuPopup : public CView {
public:
    COptionMenuPopup(COptionMenu* menu_, const CRect& frameSize, const CRect& list_, CCoord rowHeight_)
        : CView(frameSize), menu(menu_), list(list_), rowHeight(rowHeight_), highlighted(menu_->getCurrentIndex())
    {
        // Lets the frame make this view the focus view once popup adds it.
        setWantsFocus(true);
    }

    // After this, draw and onKeyDown do nothing and onMouseDown only returns.
    void detachMenu() { menu = nullptr; }
    const CRect& getListRect() const { return list; }
    int32_t getHighlighted() const { return highlighted; }

    int32_t rowAt(const CPoint& where) const
    {
        if (!list.pointInside(where))
            return -1;
        // Rows are rowHeight tall from the list's top: top 100, height 18 and y 137 give row 2.
        // The list is exactly one row per entry and its bottom edge lies outside, so the row never
        // reaches the entry count.
        return static_cast<int32_t>((where.y - list.top) / rowHeight);
    }

    void draw(CDrawContext* context) override
    {
        if (!menu)
            return;
        context->setDrawMode(kAntiAliasing);
        context->setLineWidth(1);
        context->setLineStyle(CLineStyle());
        context->setFillColor(menu->getBackColor());
        context->setFrameColor(menu->getFrameColor());
        context->drawRect(list, kDrawFilledAndStroked);
        context->setFont(menu->getFont());
        for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
            const CMenuItem* item = menu->getEntry(i);
            // The rectangle of row i within the list.
            CRect row(list.left, list.top + i * rowHeight, list.right, list.top + (i + 1) * rowHeight);
            if (item->isSeparator()) {
                context->setFrameColor(menu->getFrameColor());
                context->drawLine(CPoint(row.left + 4, row.getCenter().y), CPoint(row.right - 4, row.getCenter().y));
                continue;
            }
            CColor textColor = menu->getFontColor();
            // The highlight swaps the colours, filling with the font colour and writing in the
            // back colour; disabled rows are never highlighted.
            if (i == highlighted && item->isEnabled()) {
                context->setFillColor(menu->getFontColor());
                CRect inner = row;
                inner.inset(1, 0);
                context->drawRect(inner, kDrawFilled);
                textColor = menu->getBackColor();
            }
            if (!item->isEnabled())
                textColor.alpha = textColor.alpha / 2;
            context->setFontColor(textColor);
            CRect textRect = row;
            textRect.inset(6, 0);
            // Checked entries get a "* " prefix, the same one popup includes when measuring the
            // list width.
            context->drawString(item->isChecked() ? "* " + item->getTitle() : item->getTitle(), textRect, kLeftText);
        }
    }

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState&) override
    {
        // closePopup removes this view from the frame; keep holds it until the handler returns,
        // and the row is read beforehand.
        SharedPointer<COptionMenuPopup> keep(this);
        const int32_t row = rowAt(where);
        SharedPointer<COptionMenu> owner(menu); // closing gives back the list's reference on it
        if (owner)
            owner->closePopup();
        // Selection happens after closing, with owner holding the menu through the reference
        // closePopup gives back.
        if (owner && row >= 0) {
            const CMenuItem* item = owner->getEntry(row);
            if (item && item->isEnabled() && !item->isSeparator())
                owner->selectEntry(row);
        }
        // Any press closes the list, inside a row or not, and wants no further move or release
        // events.
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }

    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState&) override
    {
        const int32_t row = rowAt(where);
        // Outside the list rowAt returns -1, so the last highlighted row stays.
        if (row >= 0 && row != highlighted) {
            highlighted = row;
            invalidRect(list);
        }
        return kMouseEventHandled;
    }

    // Wheel turns are taken so nothing under the full-frame list scrolls.
    bool onWheel(const CPoint&, const float&, const CButtonState&) override { return true; }

    int32_t onKeyDown(VstKeyCode& key) override
    {
        if (!menu)
            return -1;
        SharedPointer<COptionMenuPopup> keep(this);
        SharedPointer<COptionMenu> owner(menu);
        const int32_t n = owner->getNbEntries();
        switch (key.virt) {
        case VKEY_ESCAPE:
            owner->closePopup();
            return 1;
        case VKEY_UP:
        case VKEY_DOWN: {
            const int32_t step = key.virt == VKEY_UP ? -1 : 1;
            // Steps past disabled entries and separators and stops at either end without wrapping;
            // when no usable entry remains the highlight stays put.
            for (int32_t i = highlighted + step; i >= 0 && i < n; i += step) {
                const CMenuItem* item = owner->getEntry(i);
                if (item->isEnabled() && !item->isSeparator()) {
                    highlighted = i;
                    invalidRect(list);
                    break;
                }
            }
            return 1;
        }
        case VKEY_RETURN:
        case VKEY_ENTER: {
            // Read before closing, since closing detaches the menu from this view.
            const int32_t chosen = highlighted;
            owner->closePopup();
            const CMenuItem* item = owner->getEntry(chosen);
            if (item && item->isEnabled() && !item->isSeparator())
                owner->selectEntry(chosen);
            return 1;
        }
        default:
            // Other keys are left unhandled.
            return -1;
        }
    }

private:
    // Cleared by detachMenu when the list closes.
    COptionMenu* menu;
    CRect list;
    CCoord rowHeight;
    int32_t highlighted;
};

// ---- COptionMenu ---------------------------------------------------------------

COptionMenu::COptionMenu(const CRect& size_, IControlListener* listener_, int32_t tag_, CBitmap* background,
                         CBitmap*, int32_t style_)
    : CParamDisplay(size_, background, style_)
{
    // Set here because the display's constructor passes no listener and tag -1.
    listener = listener_;
    tag = tag_;
    horiAlign = kLeftText;
    updateRange();
}

COptionMenu::COptionMenu(const COptionMenu& other) : IReference(), CParamDisplay(other), entries(other.entries) {}

// An open list holds a reference, so a menu is never destroyed with its list open.
COptionMenu::~COptionMenu() noexcept = default;

void COptionMenu::updateRange()
{
    vmin = 0;
    // One value per entry, so three entries give 0..2; with none the range is 0..0.
    vmax = entries.empty() ? 0.f : static_cast<float>(entries.size() - 1);
    bounceValue();
}

CMenuItem* COptionMenu::addEntry(CMenuItem* item, int32_t index)
{
    if (!item)
        return nullptr;
    // A negative or out-of-range index appends at the end.
    auto at = (index < 0 || index >= getNbEntries()) ? entries.end() : entries.begin() + index;
    entries.insert(at, owned(item));
    updateRange();
    return item;
}

CMenuItem* COptionMenu::addEntry(const std::string& title, int32_t index, int32_t itemFlags)
{
    return addEntry(new CMenuItem(title, itemFlags), index);
}

CMenuItem* COptionMenu::addSeparator(int32_t index) { return addEntry("", index, CMenuItem::kSeparator); }

CMenuItem* COptionMenu::getEntry(int32_t index) const
{
    // Null for any index outside the entries.
    return index >= 0 && index < getNbEntries() ? entries[index].get() : nullptr;
}

bool COptionMenu::removeEntry(int32_t index)
{
    if (index < 0 || index >= getNbEntries())
        return false;
    // The list was laid out for the old entries, so it is closed before they change.
    closePopup();
    entries.erase(entries.begin() + index);
    updateRange();
    return true;
}

bool COptionMenu::removeAllEntry()
{
    closePopup();
    entries.clear();
    updateRange();
    return true;
}

// Rounds so the value is always a whole index: 1.6 becomes 2.
void COptionMenu::setValue(float newValue) { CControl::setValue(std::round(newValue)); }

bool COptionMenu::setCurrent(int32_t index, bool countSeparator)
{
    if (!countSeparator) {
        // index counts only the entries that are not separators
        int32_t seen = -1;
        for (int32_t i = 0; i < getNbEntries(); ++i)
            if (!entries[i]->isSeparator() && ++seen == index) {
                index = i;
                break;
            }
        if (seen != index)
            return false;
    }
    if (index < 0 || index >= getNbEntries())
        return false;
    // Sets the value directly, with no edit calls and no valueChanged, unlike selectEntry.
    value = static_cast<float>(index);
    invalid();
    return true;
}

int32_t COptionMenu::getCurrentIndex(bool countSeparator) const
{
    const int32_t index = static_cast<int32_t>(std::lround(value));
    if (countSeparator)
        return index;
    // Counts the non-separators before the current entry: with [A, separator, B] and value 2 the
    // result is 1.
    int32_t visible = 0;
    for (int32_t i = 0; i < index && i < getNbEntries(); ++i)
        if (!entries[i]->isSeparator())
            ++visible;
    return visible;
}

std::string COptionMenu::getDisplayString() const
{
    const CMenuItem* item = getCurrent();
    return item ? item->getTitle() : std::string();
}

void COptionMenu::selectEntry(int32_t index)
{
    if (index < 0 || index >= getNbEntries())
        return;
    // beginEdit and endEdit bracket the change as one edit, and valueChanged tells the listener.
    beginEdit();
    setValue(static_cast<float>(index));
    valueChanged();
    endEdit();
    invalid();
}

bool COptionMenu::popup()
{
    CFrame* frame = getFrame();
    if (!frame || entries.empty() || popupView)
        return false;
    // Rows are one and a half times the font size, rounded up: size 12 gives 18.
    const CCoord rowHeight = std::ceil((font ? font->getSize() : 12) * 1.5);
    CPoint topLeft = size.getBottomLeft();
    // The list's corner in frame coordinates, just below the control.
    localToFrame(topLeft);
    CCoord width = getWidth();
    {
        // Measured on a scratch surface: the list is as wide as its widest entry needs.
        cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        {
            CDrawContext measure(scratch);
            measure.setFont(font.get());
            for (const auto& e : entries)
                width = std::max(width, measure.getStringWidth("* " + e->getTitle()) + 12);
        }
        cairo_surface_destroy(scratch);
    }
    const CCoord height = rowHeight * getNbEntries();
    CRect list(topLeft.x, topLeft.y, topLeft.x + width, topLeft.y + height);
    // Open upwards when the list would leave the frame at the bottom.
    if (list.bottom > frame->getHeight()) {
        CPoint top = size.getTopLeft();
        localToFrame(top);
        // Placed above the control instead, but never above the frame's top edge.
        list.moveTo(list.left, std::max<CCoord>(0, top.y - height));
    }
    if (list.right > frame->getWidth())
        list.offset(std::max<CCoord>(-list.left, frame->getWidth() - list.right), 0);
    // Covers the frame so presses outside the list reach it and close the list.
    auto view = new COptionMenuPopup(this, CRect(0, 0, frame->getWidth(), frame->getHeight()), list, rowHeight);
    popupView = view;
    remember(); // the list keeps the menu alive while it is open
    frame->addView(view);
    frame->setFocusView(view);
    return true;
}

void COptionMenu::closePopup()
{
    COptionMenuPopup* view = popupView;
    if (!view)
        return;
    // Cleared before removing the view, so a call made while the list is going away returns at
    // once.
    popupView = nullptr;
    view->detachMenu();
    // removeView is used when the view is in a frame; otherwise the reference is given back
    // directly.
    if (CFrame* frame = view->getFrame())
        frame->removeView(view);
    else
        view->forget();
    forget(); // the reference taken when the list opened; may delete this menu
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons)
{
    // The button state must equal kLButton exactly; any other state is left to other handlers.
    if (buttons.getButtonState() != kLButton)
        return kMouseEventNotHandled;
    popup();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COptionMenu::removed(CView* parentView)
{
    // Closing gives back the list's reference; the container removing this menu still holds one.
    closePopup();
    // The list closes before the base class handles the removal.
    return CParamDisplay::removed(parentView);
}

} // namespace VSTGUI
