// The edit controller base: lists the host parameters, converts and shows their
// values, and forwards edits to the host's component handler.
#pragma once

#include "platform/vst3/componentbase.hpp"
#include "platform/vst3/parameter.hpp"

namespace Steinberg {
namespace Vst {

// The editor glue's view base; it tells its controller when it goes away.
class EditorView;

class EditController : public ComponentBase, public IEditController, public IEditController2 {
public:
    EditController() = default;
    ~EditController() override = default;

    FClassID isA() const override { return getFClassID(); }
    bool isA(FClassID name) const override { return isTypeOf(name, false); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override
    {
        return classIDsEqual(name, getFClassID()) || (askBaseClass && ComponentBase::isTypeOf(name, true));
    }
    static FClassID getFClassID() { return "EditController"; }

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult initialize(FUnknown* context) override { return ComponentBase::initialize(context); }
    // Drops the parameters and the component handler too.
    tresult terminate() override;

    tresult setComponentState(IBStream* state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;
    int32 getParameterCount() override;
    tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult getParamStringByValue(ParamID tag, ParamValue valueNormalized, String128 string) override;
    tresult getParamValueByString(ParamID tag, TChar* string, ParamValue& valueNormalized) override;
    ParamValue normalizedParamToPlain(ParamID tag, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID tag, ParamValue plainValue) override;
    ParamValue getParamNormalized(ParamID tag) override;
    tresult setParamNormalized(ParamID tag, ParamValue value) override;
    tresult setComponentHandler(IComponentHandler* handler) override;
    IPlugView* createView(FIDString name) override;

    tresult setKnobMode(KnobMode mode) override;
    tresult openHelp(TBool onlyCheck) override;
    tresult openAboutBox(TBool onlyCheck) override;

    // Edits reported to the host; kResultFalse without a component handler.
    virtual tresult beginEdit(ParamID tag);
    virtual tresult performEdit(ParamID tag, ParamValue valueNormalized);
    virtual tresult endEdit(ParamID tag);
    virtual tresult startGroupEdit();
    virtual tresult finishGroupEdit();

    virtual Parameter* getParameterObject(ParamID tag) { return parameters.getParameter(tag); }

    // Hooks for the editor glue: a view was attached to or removed from its host window,
    // or is being destroyed.
    virtual void editorAttached(EditorView* /*editor*/) {}
    virtual void editorRemoved(EditorView* /*editor*/) {}
    virtual void editorDestroyed(EditorView* /*editor*/) {}

    IComponentHandler* getComponentHandler() const { return componentHandler; }
    static KnobMode getHostKnobMode() { return hostKnobMode; }

protected:
    ParameterContainer parameters;
    IPtr<IComponentHandler> componentHandler;
    IPtr<IComponentHandler2> componentHandler2;

    static inline KnobMode hostKnobMode = kCircularMode;
};

} // namespace Vst
} // namespace Steinberg
