// The top container: owns the native window through the platform seam and turns the
// window system's raw events into view events.
#pragma once

#include "platform/vstgui/platform.hpp"
#include "platform/vstgui/view.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace VSTGUI {

class CFrame;

// The plug-in side of a frame: receives the begin and end of edits by tag.
class VSTGUIEditorInterface {
public:
    virtual ~VSTGUIEditorInterface() = default;
    // Redraws what the views marked dirty since the last call.
    virtual void doIdleStuff();
    virtual void beginEdit(int32_t /*index*/) {}
    virtual void endEdit(int32_t /*index*/) {}
    virtual CFrame* getFrame() const { return frame; }
    virtual int32_t getKnobMode() const { return 0; }
    // Keys that no view took; 1 when handled, -1 otherwise.
    virtual int32_t onKeyDown(const VstKeyCode& /*code*/, CFrame* /*frame*/) { return -1; }
    virtual int32_t onKeyUp(const VstKeyCode& /*code*/, CFrame* /*frame*/) { return -1; }

protected:
    CFrame* frame = nullptr;
};

// Watches the pointer over a frame. Its press and move handlers run before any view's;
// kMouseEventHandled from onMouseDown keeps the press from the views.
class IMouseObserver {
public:
    virtual ~IMouseObserver() = default;
    virtual void onMouseEntered(CView* view, CFrame* frame) = 0;
    virtual void onMouseExited(CView* view, CFrame* frame) = 0;
    virtual CMouseEventResult onMouseMoved(CFrame*, const CPoint&, const CButtonState&)
    {
        return kMouseEventNotHandled;
    }
    virtual CMouseEventResult onMouseDown(CFrame*, const CPoint&, const CButtonState&)
    {
        return kMouseEventNotHandled;
    }
};

class CFrame : public CViewContainer, public IPlatformFrameCallback {
public:
    CFrame(const CRect& size, VSTGUIEditorInterface* editor);
    CFrame(const CFrame&) = delete;
    CView* newCopy() const override { return nullptr; }

    // Makes the native window inside parent; false (with the frame unchanged) when the
    // window system cannot make one or the frame is already open.
    bool open(void* parent, const PlatformType& type = PlatformType::kDefaultNative,
              IPlatformFrameConfig* config = nullptr);
    // Ends the gesture in progress as a release, removes every view and lets the native
    // window go. Unlike forget, the frame object stays alive; its owner still gives back
    // its reference.
    void close();
    bool isOpen() const { return platformFrame != nullptr; }
    IPlatformFrame* getPlatformFrame() const { return platformFrame.get(); }

    CFrame* getFrame() const override { return const_cast<CFrame*>(this); }
    CPoint getChildOrigin() const override { return {0, 0}; }

    VSTGUIEditorInterface* getEditor() const { return editor; }
    void setEditor(VSTGUIEditorInterface* newEditor) { editor = newEditor; }
    // Passed to the editor interface.
    void beginEdit(int32_t tag);
    void endEdit(int32_t tag);

    void registerMouseObserver(IMouseObserver* observer);
    void unregisterMouseObserver(IMouseObserver* observer);

    // The view that receives keys first; only a view of this frame, or null. While the
    // frame is inactive the view is kept aside, and it has the keys once the frame is active.
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView.get(); }
    // Inactive while the host hands the window no keys: no view has them, and the one that
    // had them, or was clicked meanwhile, has them again when the frame is activated.
    void onActivate(bool state);
    bool isActive() const { return active; }

    // Resizes the frame and its window.
    bool setSize(CCoord width, CCoord height);
    // Redraws every view that has been marked dirty.
    void idle();
    // Ends the current press gesture, telling the view that took it.
    CMouseEventResult onMouseCancel() override;
    // Views under the pointer, outermost first.
    const std::vector<SharedPointer<CView>>& getMouseViews() const { return mouseViews; }

    void invalidRect(const CRect& rect) override;
    void invalid() override { invalidRect(CRect(0, 0, getWidth(), getHeight())); }
    void setVisible(bool state) override;

    // Called by views as they leave the frame.
    void onViewRemoved(CView* view);

    // IPlatformFrameCallback
    void platformDrawRect(CDrawContext& context, const CRect& rect) override;
    CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseExited(CPoint& where, const CButtonState& buttons) override;
    // Ends the press as a release where the pointer was last seen: a drag keeps what it set.
    void platformOnPressLost() override;
    bool platformOnMouseWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                              const CButtonState& buttons) override;
    bool platformOnKeyDown(VstKeyCode& keyCode) override;
    bool platformOnKeyUp(VstKeyCode& keyCode) override;
    const CRect& platformGetSize() const override { return getViewSize(); }
    // The focus view came with the last press, or lies under it; any other press
    // outside a gesture clears the focus view.
    bool platformPressWantsKeys() const override { return pressWantsKeys; }
    void platformOnActivate(bool state) override;
    void platformOnKeyboardLost() override;

protected:
    ~CFrame() noexcept override;

private:
    void updateMouseViews(const CPoint& where, const CButtonState& buttons);
    void exitMouseViews(size_t keep, const CPoint& where, const CButtonState& buttons);
    // The view that has the keys, or will have them once the frame is active again.
    CView* keyedView() const { return active ? focusView.get() : keptFocusView.get(); }

    VSTGUIEditorInterface* editor;
    std::unique_ptr<IPlatformFrame> platformFrame;
    std::vector<IMouseObserver*> mouseObservers;
    std::vector<SharedPointer<CView>> mouseViews;
    SharedPointer<CView> focusView;
    SharedPointer<CView> keptFocusView;
    bool active = true;
    bool pressWantsKeys = false;
    CPoint lastPointer;
    // The window reported the pointer gone while a view held the press.
    bool pointerLeftWhileCaptured = false;
};

inline void VSTGUIEditorInterface::doIdleStuff()
{
    if (frame)
        frame->idle();
}

} // namespace VSTGUI
