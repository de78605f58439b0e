#include "platform/vstgui/frame.hpp"
#include "platform/guarded.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace VSTGUI {

CFrame::CFrame(const CRect& size_, VSTGUIEditorInterface* editor_) : CViewContainer(size_), editor(editor_) {}

CFrame::~CFrame() noexcept
{
    focusView = nullptr;
    keptFocusView = nullptr;
    mouseViews.clear();
    mouseDownView = nullptr;
    // A view leaving may remove others, so detach from a list of our own.
    const auto leaving = std::move(children);
    children.clear();
    for (auto& child : leaving)
        if (child->isAttached())
            child->removed(this);
    platformFrame.reset();
}

bool CFrame::open(void* parent, const PlatformType& type, IPlatformFrameConfig* config)
{
    if (platformFrame) {
        std::fprintf(stderr, "Brimlark: the window frame is already open\n");
        return false;
    }
    std::unique_ptr<IPlatformFrame> made;
    try {
        made = makePlatformFrame(this, CRect(0, 0, getWidth(), getHeight()), parent, type, config);
    } catch (...) {
        made.reset();
    }
    if (!made)
        return false;
    platformFrame = std::move(made);
    // A new window starts with the keys the host gives it, and none kept from the last one.
    active = true;
    keptFocusView = nullptr;
    invalid();
    return true;
}

void CFrame::close()
{
    // The view holding the press ends its gesture while it can still reach the editor, as
    // when the host hides the window: a release where the pointer was, keeping what it set.
    Brimlark::guarded("ending a gesture", kMouseEventNotHandled, [&] {
        CPoint where = lastPointer;
        return mouseDownView ? CViewContainer::onMouseUp(where, mouseDownButtons) : kMouseEventNotHandled;
    });
    Brimlark::guarded("cancelling a gesture", kMouseEventNotHandled, [&] { return onMouseCancel(); });
    focusView = nullptr;
    keptFocusView = nullptr;
    active = true;
    mouseViews.clear();
    removeAll();
    platformFrame.reset();
}

void CFrame::beginEdit(int32_t tag)
{
    if (editor)
        editor->beginEdit(tag);
}

void CFrame::endEdit(int32_t tag)
{
    if (editor)
        editor->endEdit(tag);
}

void CFrame::registerMouseObserver(IMouseObserver* observer)
{
    if (observer && std::find(mouseObservers.begin(), mouseObservers.end(), observer) == mouseObservers.end())
        mouseObservers.push_back(observer);
}

void CFrame::unregisterMouseObserver(IMouseObserver* observer)
{
    mouseObservers.erase(std::remove(mouseObservers.begin(), mouseObservers.end(), observer),
                         mouseObservers.end());
}

void CFrame::setFocusView(CView* view)
{
    if (view && (view == this || !isChild(view, true)))
        return;
    if (!active) {
        keptFocusView = view;
        return;
    }
    if (view == focusView.get())
        return;
    SharedPointer<CView> old = std::move(focusView);
    focusView = view;
    if (old)
        old->looseFocus();
    if (focusView)
        focusView->takeFocus();
}

bool CFrame::setSize(CCoord width, CCoord height)
{
    if (width <= 0 || height <= 0)
        return false;
    CRect newSize = size;
    newSize.setWidth(width).setHeight(height);
    if (platformFrame && !platformFrame->setSize(CRect(0, 0, width, height)))
        return false;
    size = newSize;
    invalid();
    return true;
}

void CFrame::idle()
{
    std::vector<SharedPointer<CView>> dirty;
    std::function<void(CViewContainer*)> collect = [&](CViewContainer* container) {
        container->forEachChild([&](CView* v) {
            if (!v->isVisible())
                return;
            if (v->isDirty())
                dirty.emplace_back(v);
            if (auto c = v->asViewContainer())
                collect(c);
        });
    };
    collect(this);
    for (auto& v : dirty)
        if (v->isAttached())
            v->invalid();
}

void CFrame::invalidRect(const CRect& rect)
{
    if (!platformFrame || !isVisible())
        return;
    CRect r = rect;
    r.bound(CRect(0, 0, getWidth(), getHeight()));
    if (r.isEmpty())
        return;
    platformFrame->invalidRect(r);
}

void CFrame::setVisible(bool state)
{
    CView::setVisible(state);
    if (state)
        invalid();
}

CMouseEventResult CFrame::onMouseCancel()
{
    if (!mouseDownView)
        return kMouseEventNotImplemented;
    const CMouseEventResult result = CViewContainer::onMouseCancel();
    // The exit held back during the gesture is due now; otherwise the next move sorts it out.
    if (pointerLeftWhileCaptured) {
        pointerLeftWhileCaptured = false;
        exitMouseViews(0, lastPointer, 0);
    }
    return result;
}

void CFrame::onViewRemoved(CView* view)
{
    auto within = [&](CView* v) {
        for (CView* p = v; p; p = p->getParentView())
            if (p == view)
                return true;
        return false;
    };
    if (focusView && within(focusView.get()))
        setFocusView(nullptr);
    if (keptFocusView && within(keptFocusView.get()))
        keptFocusView = nullptr;
    // The views under the pointer from the removed one inwards are no longer there.
    for (size_t i = 0; i < mouseViews.size(); ++i)
        if (within(mouseViews[i].get())) {
            mouseViews.resize(i);
            break;
        }
}

// Every view under the point, outermost first, in the same order the events travel.
void CFrame::updateMouseViews(const CPoint& where, const CButtonState& buttons)
{
    std::vector<SharedPointer<CView>> now; // held: an enter handler may remove views
    CPoint local = where;
    const CViewContainer* container = this;
    while (container) {
        CView* hit = nullptr;
        for (uint32_t i = container->getNbViews(); i-- > 0;) {
            CView* v = container->getView(i);
            if (v->isVisible() && v->getMouseEnabled() && v->hitTest(local, buttons)) {
                hit = v;
                break;
            }
        }
        if (!hit)
            break;
        now.emplace_back(hit);
        container = hit->asViewContainer();
        if (container)
            local.offsetInverse(container->getChildOrigin());
    }
    size_t keep = 0;
    while (keep < now.size() && keep < mouseViews.size() && mouseViews[keep] == now[keep])
        ++keep;
    exitMouseViews(keep, where, buttons);
    for (size_t i = keep; i < now.size(); ++i) {
        const SharedPointer<CView>& v = now[i];
        if (v->getFrame() != this)
            break; // removed by an earlier handler
        mouseViews.push_back(v);
        CPoint p = where;
        v->frameToLocal(p);
        v->onMouseEntered(p, buttons);
        for (IMouseObserver* o : std::vector<IMouseObserver*>(mouseObservers))
            o->onMouseEntered(v, this);
        if (mouseViews.size() != i + 1)
            break; // a handler changed the views; the next move sorts it out
    }
}

void CFrame::exitMouseViews(size_t keep, const CPoint& where, const CButtonState& buttons)
{
    while (mouseViews.size() > keep) {
        SharedPointer<CView> v = std::move(mouseViews.back());
        mouseViews.pop_back();
        CPoint p = where;
        v->frameToLocal(p);
        v->onMouseExited(p, buttons);
        for (IMouseObserver* o : std::vector<IMouseObserver*>(mouseObservers))
            o->onMouseExited(v, this);
    }
}

namespace {

// The window system calls in from the host's run loop: nothing may be thrown back.
using Brimlark::guarded;

} // namespace

void CFrame::platformDrawRect(CDrawContext& context, const CRect& rect)
{
    CRect r = rect;
    r.bound(CRect(0, 0, getWidth(), getHeight()));
    if (r.isEmpty())
        return;
    SharedPointer<CFrame> keep(this);
    context.saveGlobalState();
    guarded("drawing", false, [&] {
        context.setClipRect(r);
        drawRect(&context, r);
        return true;
    });
    context.restoreGlobalState();
}

CMouseEventResult CFrame::platformOnMouseDown(CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> keep(this);
    const CView* focusBefore = keyedView();
    // A second button during a gesture is nobody's (the views swallow it) and changes no focus.
    const bool duringGesture = mouseDownView != nullptr;
    pressWantsKeys = false;
    lastPointer = where;
    const CPoint at = where;
    const CMouseEventResult result = guarded("a mouse press", kMouseEventNotHandled, [&] {
        for (IMouseObserver* o : std::vector<IMouseObserver*>(mouseObservers)) {
            const CMouseEventResult observed = o->onMouseDown(this, where, buttons);
            if (observed == kMouseEventHandled || observed == kMouseDownEventHandledButDontNeedMovedOrUpEvents)
                return observed;
        }
        pointerLeftWhileCaptured = false;
        return CViewContainer::onMouseDown(where, buttons);
    });
    // Inactive, the press counts for the view kept aside: under a window manager the click
    // that brings the window back reaches it before the host hands the keys again.
    CView* keyed = keyedView();
    if (duringGesture) {
        pressWantsKeys = keyed != nullptr;
    } else if (keyed) {
        CPoint local = at;
        keyed->frameToLocal(local);
        pressWantsKeys = keyed != focusBefore || keyed->getViewSize().pointInside(local);
        // A press elsewhere (a knob, the background) gives the keys back to the host.
        if (!pressWantsKeys)
            guarded("leaving the focus", false, [&] {
                setFocusView(nullptr);
                return true;
            });
    }
    return result;
}

CMouseEventResult CFrame::platformOnMouseMoved(CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> keep(this);
    return guarded("a mouse move", kMouseEventNotHandled, [&] {
        // The gesture's button no longer held, yet a view holds the press: its release went
        // elsewhere (the host hid the window during the drag). It ends where the pointer
        // was last seen, and the pointer only hovers again.
        constexpr int32_t reported = kLButton | kMButton | kRButton;
        const int32_t gesture = (mouseDownButtons & reported) ? (mouseDownButtons & reported) : reported;
        if (mouseDownView && (buttons.getButtonState() & gesture) == 0)
            platformOnPressLost();
        lastPointer = where;
        if (CRect(0, 0, getWidth(), getHeight()).pointInside(where))
            pointerLeftWhileCaptured = false;
        for (IMouseObserver* o : std::vector<IMouseObserver*>(mouseObservers))
            if (o->onMouseMoved(this, where, buttons) == kMouseEventHandled)
                return kMouseEventHandled;
        // As under an X pointer grab: while a view holds the press, nothing is entered or
        // exited; the release brings the hover chain up to date.
        if (!mouseDownView)
            updateMouseViews(where, buttons);
        return CViewContainer::onMouseMoved(where, buttons);
    });
}

CMouseEventResult CFrame::platformOnMouseUp(CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> keep(this);
    return guarded("a mouse release", kMouseEventNotHandled, [&] {
        lastPointer = where;
        const CMouseEventResult result = CViewContainer::onMouseUp(where, buttons);
        // Another button's release: the gesture goes on, and nothing is entered or exited.
        if (mouseDownView)
            return result;
        if (pointerLeftWhileCaptured) {
            pointerLeftWhileCaptured = false;
            exitMouseViews(0, where, buttons);
        } else {
            updateMouseViews(where, buttons);
        }
        return result;
    });
}

CMouseEventResult CFrame::platformOnMouseExited(CPoint& where, const CButtonState& buttons)
{
    SharedPointer<CFrame> keep(this);
    return guarded("the pointer leaving", kMouseEventNotHandled, [&] {
        lastPointer = where;
        if (mouseDownView)
            pointerLeftWhileCaptured = true;
        else
            exitMouseViews(0, where, buttons);
        return kMouseEventHandled;
    });
}

void CFrame::platformOnPressLost()
{
    if (!mouseDownView)
        return;
    CPoint where = lastPointer;
    platformOnMouseUp(where, CButtonState(mouseDownButtons));
}

void CFrame::onActivate(bool state)
{
    if (state == active)
        return;
    if (state) {
        active = true;
        SharedPointer<CView> kept = std::move(keptFocusView);
        setFocusView(kept);
    } else {
        SharedPointer<CView> had = focusView;
        setFocusView(nullptr);
        // The view may have left the frame as it lost the focus.
        keptFocusView = had && had->getFrame() == this ? had : nullptr;
        active = false;
    }
}

void CFrame::platformOnActivate(bool state)
{
    SharedPointer<CFrame> keep(this);
    guarded(state ? "taking the focus" : "leaving the focus", false, [&] {
        onActivate(state);
        return true;
    });
}

void CFrame::platformOnKeyboardLost()
{
    SharedPointer<CFrame> keep(this);
    guarded("leaving the focus", false, [&] {
        keptFocusView = nullptr;
        setFocusView(nullptr);
        return true;
    });
}

bool CFrame::platformOnMouseWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                  const CButtonState& buttons)
{
    SharedPointer<CFrame> keep(this);
    return guarded("a wheel turn", false, [&] { return CViewContainer::onWheel(where, axis, distance, buttons); });
}

bool CFrame::platformOnKeyDown(VstKeyCode& keyCode)
{
    SharedPointer<CFrame> keep(this);
    return guarded("a key press", false, [&] {
        // Escape during a press gesture cancels the gesture.
        if (keyCode.virt == VKEY_ESCAPE && mouseDownView) {
            onMouseCancel();
            return true;
        }
        for (SharedPointer<CView> v = focusView; v && v.get() != this; v = v->getParentView())
            if (v->onKeyDown(keyCode) != -1)
                return true;
        return editor && editor->onKeyDown(keyCode, this) != -1;
    });
}

bool CFrame::platformOnKeyUp(VstKeyCode& keyCode)
{
    SharedPointer<CFrame> keep(this);
    return guarded("a key release", false, [&] {
        for (SharedPointer<CView> v = focusView; v && v.get() != this; v = v->getParentView())
            if (v->onKeyUp(keyCode) != -1)
                return true;
        return editor && editor->onKeyUp(keyCode, this) != -1;
    });
}

} // namespace VSTGUI
