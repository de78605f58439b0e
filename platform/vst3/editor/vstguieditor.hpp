// The editor view drawn by the window kit: opens a frame in the host's X11 window,
// keeps it redrawn from an idle timer, and passes the kit's edits to the controller.
#pragma once

#include "platform/vst3/editor/editorview.hpp"
#include "platform/vstgui/base.hpp"
#include "platform/vstgui/frame.hpp"
#include "platform/vstgui/timer.hpp"

namespace Steinberg {
namespace Vst {

class VSTGUIEditor : public EditorView, public VSTGUI::VSTGUIEditorInterface, public VSTGUI::IReference {
public:
    // controller is the EditController the editor belongs to (or null).
    explicit VSTGUIEditor(void* controller, const ViewRect* size = nullptr);
    ~VSTGUIEditor() override;

    FClassID isA() const override { return getFClassID(); }
    bool isA(FClassID name) const override { return isTypeOf(name, false); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override
    {
        return classIDsEqual(name, getFClassID()) || (askBaseClass && EditorView::isTypeOf(name, true));
    }
    static FClassID getFClassID() { return "VSTGUIEditor"; }

    // Builds `frame` inside parent; true when there is a window to show.
    virtual bool open(void* parent, const VSTGUI::PlatformType& type = VSTGUI::PlatformType::kDefaultNative) = 0;
    // Lets the frame go.
    virtual void close() = 0;

    // How often the frame redraws what became dirty, in milliseconds.
    void setIdleRate(int32 milliseconds);
    int32 getIdleRate() const { return idleRate; }

    tresult isPlatformTypeSupported(FIDString type) override;
    tresult attached(void* parent, FIDString type) override;
    tresult removed() override;
    tresult onSize(ViewRect* newSize) override;
    // Keys a host forwards go through the frame's key dispatch; kResultTrue only when a
    // view or the editor took the key, so the host's own shortcuts keep working.
    tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) override;
    tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) override;

    // VSTGUIEditorInterface: edits of the kit's controls, by tag.
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;
    VSTGUI::CFrame* getFrame() const override { return frame; }

    // The kit's counting acts on the same count as the host's.
    void remember() override { addRef(); }
    void forget() override { release(); }

    bool isIdleTimerRunning() const { return timer && timer->isRunning(); }

private:
    void onIdle();

    int32 idleRate = 100;
    VSTGUI::SharedPointer<VSTGUI::CVSTGUITimer> timer;
};

} // namespace Vst
} // namespace Steinberg
