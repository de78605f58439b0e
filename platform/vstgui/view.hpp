// Views and view containers. A view's rectangle is in its parent's coordinates;
// every event position a view receives is in those coordinates too.
#pragma once

#include "platform/vstgui/base.hpp"
#include "platform/vstgui/drawcontext.hpp"
#include "platform/vstgui/events.hpp"
#include "platform/vstgui/geometry.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace VSTGUI {

class CFrame;
class CViewContainer;
class CBitmap; // the kit draws no bitmaps; the parameter is kept for the usual signatures

class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    // A copy has the original's rectangle and settings, no parent and a count of its own.
    CView(const CView& other);
    CView& operator=(const CView&) = delete;

    virtual CView* newCopy() const { return new CView(*this); }

    // Drawing: drawRect draws the view (draw) and marks it clean.
    virtual void draw(CDrawContext* context);
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);

    // Mouse handlers; positions are in the parent's coordinates.
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseCancel();
    virtual CMouseEventResult onMouseEntered(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons);
    // The vertical wheel; the form with an axis sends the Y axis here.
    virtual bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons);
    virtual bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                         const CButtonState& buttons);
    // Key handlers answer 1 for a handled key and -1 otherwise.
    virtual int32_t onKeyDown(VstKeyCode& keyCode);
    virtual int32_t onKeyUp(VstKeyCode& keyCode);
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons = CButtonState());

    // Redraw requests, in the parent's coordinates.
    virtual void invalidRect(const CRect& rect);
    // Marks the view clean and asks for its whole rectangle to be redrawn.
    virtual void invalid();
    virtual void setDirty(bool state = true);
    virtual bool isDirty() const { return dirty; }

    const CRect& getViewSize() const { return size; }
    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    CCoord getWidth() const { return size.getWidth(); }
    CCoord getHeight() const { return size.getHeight(); }

    virtual void setVisible(bool state);
    bool isVisible() const { return visible; }
    virtual void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    void setWantsFocus(bool state) { focusWanted = state; }
    bool wantsFocus() const { return focusWanted; }
    virtual void takeFocus() {}
    virtual void looseFocus() {}

    virtual CFrame* getFrame() const { return frame; }
    CView* getParentView() const { return parent; }
    bool isAttached() const { return attachedFlag; }
    // Called by the container that adds or removes the view.
    virtual bool attached(CView* parentView);
    virtual bool removed(CView* parentView);

    // Frame coordinates of a point given in this view's parent's coordinates, and back.
    CPoint& localToFrame(CPoint& point) const;
    CPoint& frameToLocal(CPoint& point) const;

    virtual CViewContainer* asViewContainer() { return nullptr; }

protected:
    ~CView() noexcept override;

    CRect size;

private:
    CView* parent = nullptr;
    CFrame* frame = nullptr;
    bool visible = true;
    bool mouseEnabled = true;
    bool focusWanted = false;
    bool dirty = false;
    bool attachedFlag = false;
};

struct GetViewOptions {
    enum Flags : uint32_t {
        kNone = 0,
        kDeep = 1 << 0,          // search into child containers
        kMouseEnabled = 1 << 1,  // only views that take the mouse
        kIncludeViewContainer = 1 << 2, // a deep search may answer a container
        kIncludeInvisible = 1 << 3,
    };
    uint32_t flags = kNone;
    GetViewOptions(uint32_t f = kNone) : flags(f) {}
    GetViewOptions& deep(bool state = true) { return set(kDeep, state); }
    GetViewOptions& mouseEnabled(bool state = true) { return set(kMouseEnabled, state); }
    GetViewOptions& includeViewContainer(bool state = true) { return set(kIncludeViewContainer, state); }
    GetViewOptions& includeInvisible(bool state = true) { return set(kIncludeInvisible, state); }
    bool has(Flags f) const { return (flags & f) != 0; }

private:
    GetViewOptions& set(Flags f, bool state)
    {
        flags = state ? (flags | f) : (flags & ~f);
        return *this;
    }
};

// Holds its children by reference, in drawing order: the last one lies on top and
// is hit first. Children's rectangles are in the container's own coordinates.
class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size);
    CViewContainer(const CViewContainer& other); // copies the children with newCopy
    CView* newCopy() const override { return new CViewContainer(*this); }

    // Takes over the caller's reference on view; before = the child to insert in
    // front of, or null for the end. False (and the caller keeps its reference) for a
    // null view, a view that already has a parent, or an unknown before.
    virtual bool addView(CView* view, CView* before = nullptr);
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    bool isChild(CView* view, bool deep = false) const;
    uint32_t getNbViews() const { return static_cast<uint32_t>(children.size()); }
    CView* getView(uint32_t index) const;
    // The topmost child under a point in the container's own coordinates.
    CView* getViewAt(const CPoint& where, const GetViewOptions& options = GetViewOptions()) const;
    void forEachChild(const std::function<void(CView*)>& f) const;

    void setBackgroundColor(const CColor& color);
    CColor getBackgroundColor() const { return backgroundColor; }

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& rect);

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    using CView::onWheel;

    void invalidRect(const CRect& rect) override;
    void invalid() override;
    bool attached(CView* parentView) override;
    bool removed(CView* parentView) override;
    CViewContainer* asViewContainer() override { return this; }

    // Where the children's coordinate origin lies in the parent's coordinates.
    virtual CPoint getChildOrigin() const { return size.getTopLeft(); }
    // The child that took the current press, if any.
    CView* getMouseDownView() const { return mouseDownView.get(); }
    void clearMouseDownView() { mouseDownView = nullptr; }

protected:
    ~CViewContainer() noexcept override;

    std::vector<SharedPointer<CView>> children;
    SharedPointer<CView> mouseDownView;
    // The buttons of the press that began the gesture of mouseDownView.
    int32_t mouseDownButtons = 0;
    CColor backgroundColor{0, 0, 0, 0};
};

} // namespace VSTGUI
