// The plug-in side of the host's editor view: a counted object answering IPlugView,
// keeping its size, the host's frame and, for EditorView, its edit controller.
#pragma once

#include "platform/vst3/editcontroller.hpp"
#include "platform/vst3/fobject.hpp"
#include "platform/vst3/viewinterfaces.hpp"

namespace Steinberg {

class CPluginView : public FObject, public IPlugView {
public:
    explicit CPluginView(const ViewRect* size = nullptr);
    ~CPluginView() override = default;

    FClassID isA() const override { return getFClassID(); }
    bool isA(FClassID name) const override { return isTypeOf(name, false); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override
    {
        return classIDsEqual(name, getFClassID()) || (askBaseClass && FObject::isTypeOf(name, true));
    }
    static FClassID getFClassID() { return "CPluginView"; }

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult isPlatformTypeSupported(FIDString type) override;
    tresult attached(void* parent, FIDString type) override;
    tresult removed() override;
    tresult onWheel(float /*distance*/) override { return kResultFalse; }
    tresult onKeyDown(char16 /*key*/, int16 /*keyCode*/, int16 /*modifiers*/) override { return kResultFalse; }
    tresult onKeyUp(char16 /*key*/, int16 /*keyCode*/, int16 /*modifiers*/) override { return kResultFalse; }
    tresult getSize(ViewRect* size) override;
    tresult onSize(ViewRect* newSize) override;
    tresult onFocus(TBool /*state*/) override { return kResultFalse; }
    tresult setFrame(IPlugFrame* frame) override;
    tresult canResize() override { return kResultFalse; }
    tresult checkSizeConstraint(ViewRect* /*rect*/) override { return kResultFalse; }

    const ViewRect& getRect() const { return rect; }
    void setRect(const ViewRect& r) { rect = r; }
    bool isAttached() const { return systemWindow != nullptr; }
    // Told after the host embedded the view and after it took it out again.
    virtual void attachedToParent() {}
    virtual void removedFromParent() {}

protected:
    ViewRect rect;
    void* systemWindow = nullptr;
    IPtr<IPlugFrame> plugFrame;
};

namespace Vst {

class EditorView : public CPluginView {
public:
    // Holds one reference on the controller while the view lives.
    explicit EditorView(EditController* controller, const ViewRect* size = nullptr);
    // Tells the controller, which keeps a list of its editors.
    ~EditorView() override;

    FClassID isA() const override { return getFClassID(); }
    bool isA(FClassID name) const override { return isTypeOf(name, false); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override
    {
        return classIDsEqual(name, getFClassID()) || (askBaseClass && CPluginView::isTypeOf(name, true));
    }
    static FClassID getFClassID() { return "EditorView"; }

    EditController* getController() const { return controller; }

    void attachedToParent() override;
    void removedFromParent() override;

protected:
    IPtr<EditController> controller;
};

} // namespace Vst
} // namespace Steinberg
