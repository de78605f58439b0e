/*
 * Builds the view tree. Plain views draw, hit-test and pass invalid areas to their parent;
 * containers own children, draw them clipped and route mouse events to them. A container's
 * children live in coordinates shifted by getChildOrigin, so each step up or down the tree moves
 * points and rectangles by that origin. attached and removed run down the tree and tie each view
 * to its parent and frame, and invalidation reaches the window only while a view is attached and
 * visible. A child that takes a press becomes its container's mouseDownView and receives the
 * moves, the release and the cancel until the gesture ends.
 */
#include "platform/vstgui/view.hpp"

#include "platform/vstgui/frame.hpp"
#include "platform/guarded.hpp"

#include <algorithm>

namespace VSTGUI {

// ---- CView -------------------------------------------------------------------

CView::CView(const CRect& size_) : size(size_) {}

// Only the size, visibility, mouse, focus and dirty flags come from the source; every other member
// starts at its own initial value.
CView::CView(const CView& other)
    : IReference(), CBaseObject(other), size(other.size), visible(other.visible), mouseEnabled(other.mouseEnabled),
      focusWanted(other.focusWanted), dirty(other.dirty)
{
}

CView::~CView() noexcept = default;

void CView::draw(CDrawContext*) {}

// A plain view ignores the update area, draws in full, then counts as clean.
void CView::drawRect(CDrawContext* context, const CRect&)
{
    draw(context);
    setDirty(false);
}

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseCancel() { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseEntered(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseExited(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }

bool CView::onWheel(const CPoint&, const float&, const CButtonState&) { return false; }

// Only vertical wheel movement reaches the simpler overload; horizontal movement stays unhandled.
bool CView::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                    const CButtonState& buttons)
{
    if (axis == kMouseWheelAxisY)
        return onWheel(where, distance, buttons);
    return false;
}

int32_t CView::onKeyDown(VstKeyCode&) { return -1; }
int32_t CView::onKeyUp(VstKeyCode&) { return -1; }

bool CView::hitTest(const CPoint& where, const CButtonState&) { return size.pointInside(where); }

// Nothing is scheduled while the view is detached or hidden. Otherwise the rect goes up unchanged,
// and each container on the way shifts it by its child origin.
void CView::invalidRect(const CRect& rect)
{
    if (attachedFlag && visible && parent)
        parent->invalidRect(rect);
}

void CView::invalid()
{
    setDirty(false);
    invalidRect(size);
}

void CView::setDirty(bool state) { dirty = state; }

// Invalidating before and after the change redraws both the old area and the new one.
void CView::setViewSize(const CRect& rect, bool invalidate)
{
    if (rect == size)
        return;
    if (invalidate)
        invalid();
    size = rect;
    if (invalidate)
        invalid();
}

// invalidRect does nothing for a hidden view, so hiding invalidates while the view is still
// visible, and showing invalidates only after it is visible.
void CView::setVisible(bool state)
{
    if (visible == state)
        return;
    if (!state) {
        invalid();
        visible = false;
    } else {
        visible = true;
        invalid();
    }
}

// A second attach, or one to null, is refused. frame is read from the parent at this moment.
bool CView::attached(CView* parentView)
{
    if (attachedFlag || !parentView)
        return false;
    parent = parentView;
    frame = parentView->getFrame();
    attachedFlag = true;
    return true;
}

// Only the current parent can detach the view. The frame hears of it while parent and frame are
// still set.
bool CView::removed(CView* parentView)
{
    if (!attachedFlag || parentView != parent)
        return false;
    if (frame)
        frame->onViewRemoved(this);
    parent = nullptr;
    frame = nullptr;
    attachedFlag = false;
    return true;
}

// Adds the child origin of each ancestor container; the topmost ancestor, which has no parent,
// adds none. Example: two nested containers with origins (5,5) and (10,0) under a top ancestor
// move (1,1) to (16,6).
CPoint& CView::localToFrame(CPoint& point) const
{
    for (const CView* p = parent; p && p->parent; p = p->parent)
        if (auto c = const_cast<CView*>(p)->asViewContainer())
            point.offset(c->getChildOrigin());
    return point;
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    for (const CView* p = parent; p && p->parent; p = p->parent)
        if (auto c = const_cast<CView*>(p)->asViewContainer())
            point.offsetInverse(c->getChildOrigin());
    return point;
}

// ---- CViewContainer ------------------------------------------------------------

CViewContainer::CViewContainer(const CRect& size_) : CView(size_) {}

// Each child is copied through newCopy and added; a child whose copy comes back null is left out.
CViewContainer::CViewContainer(const CViewContainer& other)
    : IReference(), CView(other), backgroundColor(other.backgroundColor)
{
    for (const auto& child : other.children)
        if (CView* copy = child->newCopy())
            addView(copy);
}

CViewContainer::~CViewContainer() noexcept
{
    // The views go without a detach notification: the container is already being destroyed.
    mouseDownView = nullptr;
    children.clear();
}

// Refuses null, a view that already has a parent, the container itself, and a before that is not a
// child. List order is drawing order, so later children draw on top and are searched first for
// events. A child is attached only if the container is attached or is the frame.
bool CViewContainer::addView(CView* view, CView* before)
{
    if (!view || view->getParentView() || view == this)
        return false;
    auto at = children.end();
    if (before) {
        at = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == before; });
        if (at == children.end())
            return false;
    }
    children.insert(at, owned(view));
    if (isAttached() || getFrame() == static_cast<CView*>(this))
        view->attached(this);
    view->invalid();
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    auto it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == view; });
    if (it == children.end())
        return false;
    SharedPointer<CView> keep = *it; // alive until detached and out of the list
    // This must come before detaching, because invalidRect does nothing for a detached view.
    keep->invalid();
    if (mouseDownView == keep) {
        // A view taken away in the middle of a gesture still ends its edit with the host.
        mouseDownView = nullptr;
        Brimlark::guarded("cancelling a gesture", kMouseEventNotHandled, [&] { return keep->onMouseCancel(); });
    }
    if (keep->isAttached())
        keep->removed(this); // may remove other children, so look the view up again
    it = std::find_if(children.begin(), children.end(), [&](const auto& c) { return c.get() == view; });
    if (it != children.end())
        children.erase(it);
    if (!withForget)
        keep->remember(); // the caller takes over the container's reference
    return true;
}

// removeView may take other children with it, so the loop checks for an empty list each time
// rather than walking the list.
bool CViewContainer::removeAll(bool withForget)
{
    while (!children.empty())
        removeView(children.back().get(), withForget);
    return true;
}

// With deep set, nested containers are searched recursively.
bool CViewContainer::isChild(CView* view, bool deep) const
{
    for (const auto& c : children) {
        if (c.get() == view)
            return true;
        if (deep)
            if (auto container = c->asViewContainer(); container && container->isChild(view, true))
                return true;
    }
    return false;
}

CView* CViewContainer::getView(uint32_t index) const
{
    return index < children.size() ? children[index].get() : nullptr;
}

// The last-added child is tested first. Before a deeper search, where is shifted by the inner
// container's origin. With kDeep, a container whose children all miss is the answer only under
// kIncludeViewContainer; otherwise the search stops with null and does not try the views beneath.
CView* CViewContainer::getViewAt(const CPoint& where, const GetViewOptions& options) const
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* v = it->get();
        if (!options.has(GetViewOptions::kIncludeInvisible) && !v->isVisible())
            continue;
        if (options.has(GetViewOptions::kMouseEnabled) && !v->getMouseEnabled())
            continue;
        if (!v->getViewSize().pointInside(where))
            continue;
        if (options.has(GetViewOptions::kDeep))
            if (auto container = v->asViewContainer()) {
                CPoint local = where;
                local.offsetInverse(container->getChildOrigin());
                if (CView* inner = container->getViewAt(local, options))
                    return inner;
                if (!options.has(GetViewOptions::kIncludeViewContainer))
                    return nullptr;
            }
        return v;
    }
    return nullptr;
}

// f runs over a copy that holds its own references, so f may add or remove children.
void CViewContainer::forEachChild(const std::function<void(CView*)>& f) const
{
    const auto copy = children;
    for (const auto& c : copy)
        f(c.get());
}

void CViewContainer::setBackgroundColor(const CColor& color)
{
    if (color == backgroundColor)
        return;
    backgroundColor = color;
    invalid();
}

// A fully transparent color draws nothing. Saving and restoring the state keeps the aliasing mode
// from reaching the children.
void CViewContainer::drawBackgroundRect(CDrawContext* context, const CRect& rect)
{
    if (backgroundColor.alpha == 0)
        return;
    context->saveGlobalState();
    context->setDrawMode(kAliasing);
    context->setFillColor(backgroundColor);
    context->drawRect(rect, kDrawFilled);
    context->restoreGlobalState();
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Example: origin (50,20), size 100x80 and update (40,10,90,60) give (0,0,40,40) in child
    // coordinates.
    CRect local = updateRect;
    local.offsetInverse(getChildOrigin());
    local.bound(CRect(0, 0, getWidth(), getHeight()));
    if (local.isEmpty()) {
        setDirty(false);
        return;
    }
    // While this is in scope, children draw in child coordinates.
    CDrawContext::Transform transform(*context, CGraphicsTransform().translate(getChildOrigin()));
    CRect oldClip;
    context->getClipRect(oldClip);
    CRect clip = local;
    clip.bound(oldClip);
    context->setClipRect(clip);
    drawBackgroundRect(context, clip);
    // The loop walks a copy, so a child that changes the list while drawing does not break it.
    const auto copy = children;
    for (const auto& child : copy) {
        if (!child->isVisible())
            continue;
        CRect childClip = child->getViewSize();
        childClip.bound(clip);
        if (childClip.isEmpty())
            continue;
        // Each child gets its own clip, and the state is restored so one child's settings do not
        // reach the next.
        context->saveGlobalState();
        context->setClipRect(childClip);
        child->drawRect(context, childClip);
        context->restoreGlobalState();
    }
    context->setClipRect(oldClip);
    setDirty(false);
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    CPoint local = where;
    local.offsetInverse(getChildOrigin());
    if (mouseDownView) {
        // Example: a gesture began with the left button and now left and right are down, so the
        // press is ignored.
        const int32_t now = buttons.getButtonState();
        // Another button while the gesture's own is still down belongs to nobody.
        if (mouseDownButtons != 0 && (now & mouseDownButtons) == mouseDownButtons && now != mouseDownButtons)
            return kMouseEventHandled;
        // Otherwise the gesture's release went elsewhere, and the view hears of a new press.
        SharedPointer<CView> view = mouseDownView;
        mouseDownButtons = buttons.getButtonState();
        return view->onMouseDown(local, buttons);
    }
    // The topmost hit view is tried first. The local reference keeps it alive through its handler
    // even if the view is removed.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        SharedPointer<CView> view = *it;
        if (!view->isVisible() || !view->getMouseEnabled() || !view->hitTest(local, buttons))
            continue;
        // Focus moves before the press is delivered.
        if (view->wantsFocus())
            if (CFrame* f = getFrame())
                f->setFocusView(view);
        const CMouseEventResult result = view->onMouseDown(local, buttons);
        // Only a view still in this container can take the gesture.
        if (result == kMouseEventHandled && isChild(view)) {
            mouseDownView = view;
            mouseDownButtons = buttons.getButtonState();
        }
        return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons)
{
    if (!mouseDownView)
        return kMouseEventNotHandled;
    // Only the release of a button the gesture began with ends it.
    const int32_t released = buttons.getButtonState();
    // During a left-button gesture, a release that reports only the right button is swallowed; a
    // state of 0 always ends the gesture.
    if (released != 0 && (released & mouseDownButtons) == 0)
        return kMouseEventHandled;
    CPoint local = where;
    local.offsetInverse(getChildOrigin());
    // The gesture is cleared before the view hears the release, so its handler finds no gesture in
    // progress.
    SharedPointer<CView> view = std::move(mouseDownView);
    mouseDownView = nullptr;
    return view->onMouseUp(local, buttons);
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    CPoint local = where;
    local.offsetInverse(getChildOrigin());
    // During a gesture every move goes to its view, even outside its bounds. Otherwise the topmost
    // view under the pointer gets it, whatever it answers.
    if (mouseDownView) {
        SharedPointer<CView> view = mouseDownView;
        return view->onMouseMoved(local, buttons);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        SharedPointer<CView> view = *it;
        if (!view->isVisible() || !view->getMouseEnabled() || !view->hitTest(local, buttons))
            continue;
        return view->onMouseMoved(local, buttons);
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseCancel()
{
    // Without a gesture the cancel is reported as not implemented.
    if (!mouseDownView)
        return kMouseEventNotImplemented;
    SharedPointer<CView> view = std::move(mouseDownView);
    mouseDownView = nullptr;
    return view->onMouseCancel();
}

bool CViewContainer::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                             const CButtonState& buttons)
{
    CPoint local = where;
    local.offsetInverse(getChildOrigin());
    // Only the topmost view under the pointer gets the wheel, whatever it answers; a gesture in
    // progress does not redirect it.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        SharedPointer<CView> view = *it;
        if (!view->isVisible() || !view->getMouseEnabled() || !view->hitTest(local, buttons))
            continue;
        return view->onWheel(local, axis, distance, buttons);
    }
    return false;
}

void CViewContainer::invalidRect(const CRect& rect)
{
    // Example: a child rect (90,70,120,100) in a 100x80 container with origin (50,20) is cut to
    // (90,70,100,80), then becomes (140,90,150,100).
    CRect r = rect;
    r.bound(CRect(0, 0, getWidth(), getHeight()));
    if (r.isEmpty())
        return;
    r.offset(getChildOrigin());
    CView::invalidRect(r);
}

void CViewContainer::invalid()
{
    setDirty(false);
    // This uses the container's own extent in child coordinates rather than size, because its
    // invalidRect expects child coordinates.
    invalidRect(CRect(0, 0, getWidth(), getHeight()));
}

bool CViewContainer::attached(CView* parentView)
{
    if (!CView::attached(parentView))
        return false;
    // Children attach after the container, so they read its frame.
    for (const auto& c : children)
        c->attached(this);
    return true;
}

bool CViewContainer::removed(CView* parentView)
{
    if (!isAttached() || parentView != getParentView())
        return false;
    // A gesture in progress is dropped without its view hearing onMouseCancel. Children detach
    // while the container still has its frame.
    mouseDownView = nullptr;
    for (const auto& c : children)
        c->removed(this);
    return CView::removed(parentView);
}

} // namespace VSTGUI
