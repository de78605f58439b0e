// A value display and the pop-up choice list built on it.
#pragma once

#include "platform/vstgui/control.hpp"
#include "platform/vstgui/font.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace VSTGUI {

// Shows the control's value as text on a filled, framed rectangle.
class CParamDisplay : public CControl {
public:
    enum Style : int32_t { kNoFrame = 1 << 0, kNoTextStyle = 1 << 1, kNoDrawStyle = 1 << 2 };

    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
    CParamDisplay(const CParamDisplay& other);
    CView* newCopy() const override { return new CParamDisplay(*this); }
    void draw(CDrawContext* context) override;

    // Each setter redraws only when the setting changes.
    void setFont(CFontRef font);
    CFontRef getFont() const { return font.get(); }
    void setFontColor(const CColor& color);
    CColor getFontColor() const { return fontColor; }
    void setBackColor(const CColor& color);
    CColor getBackColor() const { return backColor; }
    void setFrameColor(const CColor& color);
    CColor getFrameColor() const { return frameColor; }
    void setFrameWidth(CCoord width);
    CCoord getFrameWidth() const { return frameWidth; }
    void setHoriAlign(CHoriTxtAlign align);
    CHoriTxtAlign getHoriAlign() const { return horiAlign; }
    void setStyle(int32_t newStyle);
    int32_t getStyle() const { return style; }

    // The text drawn for the current value.
    virtual std::string getDisplayString() const;

protected:
    ~CParamDisplay() noexcept override;
    void drawBack(CDrawContext* context);
    void drawText(CDrawContext* context, const std::string& text);
    void drawFrame(CDrawContext* context);

    SharedPointer<CFontDesc> font;
    CColor fontColor{0, 0, 0, 255};
    CColor backColor{255, 255, 255, 255};
    CColor frameColor{0, 0, 0, 255};
    CCoord frameWidth = 1;
    CHoriTxtAlign horiAlign = kCenterText;
    int32_t style;
};

class CMenuItem : public CBaseObject {
public:
    enum Flags : int32_t { kNoFlags = 0, kDisabled = 1 << 0, kChecked = 1 << 3, kSeparator = 1 << 4 };

    explicit CMenuItem(const std::string& title, int32_t flags = kNoFlags, int32_t tag = -1);
    CMenuItem(const CMenuItem& other);

    const std::string& getTitle() const { return title; }
    void setTitle(const std::string& newTitle) { title = newTitle; }
    int32_t getFlags() const { return flags; }
    bool isEnabled() const { return !(flags & kDisabled); }
    void setEnabled(bool state) { flags = state ? (flags & ~kDisabled) : (flags | kDisabled); }
    bool isChecked() const { return (flags & kChecked) != 0; }
    void setChecked(bool state) { flags = state ? (flags | kChecked) : (flags & ~kChecked); }
    bool isSeparator() const { return (flags & kSeparator) != 0; }
    int32_t getTag() const { return tag; }
    void setTag(int32_t newTag) { tag = newTag; }

protected:
    ~CMenuItem() noexcept override = default;

private:
    std::string title;
    int32_t flags;
    int32_t tag;
};

class COptionMenuPopup;

// The value is the index of the chosen entry; a left press opens the entries as a
// list over the frame, and choosing one sets the value inside one edit.
class COptionMenu : public CParamDisplay {
public:
    COptionMenu(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
                CBitmap* background = nullptr, CBitmap* backgroundWhenClicked = nullptr, int32_t style = 0);
    // The copy shares the entries, each with a reference of its own.
    COptionMenu(const COptionMenu& other);
    CView* newCopy() const override { return new COptionMenu(*this); }

    // Inserts before index, or appends for -1 or an index past the end.
    CMenuItem* addEntry(const std::string& title, int32_t index = -1, int32_t itemFlags = CMenuItem::kNoFlags);
    // Takes over the caller's reference on item.
    CMenuItem* addEntry(CMenuItem* item, int32_t index = -1);
    CMenuItem* addSeparator(int32_t index = -1);
    CMenuItem* getEntry(int32_t index) const;
    int32_t getNbEntries() const { return static_cast<int32_t>(entries.size()); }
    bool removeEntry(int32_t index);
    bool removeAllEntry();

    // Sets the chosen entry without telling the listener; false for an index out of range.
    bool setCurrent(int32_t index, bool countSeparator = true);
    int32_t getCurrentIndex(bool countSeparator = true) const;
    CMenuItem* getCurrent() const { return getEntry(getCurrentIndex()); }
    void setValue(float newValue) override;

    // Opens the list over the frame; false when the menu is not in a frame or has no entries.
    bool popup();
    bool isPopupOpen() const { return popupView != nullptr; }
    void closePopup();
    // What the list does when an entry is picked: value, listener, edit.
    void selectEntry(int32_t index);

    std::string getDisplayString() const override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool removed(CView* parentView) override;

protected:
    ~COptionMenu() noexcept override;

private:
    friend class COptionMenuPopup;
    void updateRange();

    std::vector<SharedPointer<CMenuItem>> entries;
    COptionMenuPopup* popupView = nullptr;
};

} // namespace VSTGUI
