// The controller side of the plug-in: the 877 host parameters, kept in step with the
// processor's state, and the editors it created.
#pragma once

#include "parameters/stateformat.hpp"
#include "platform/vst3/editcontroller.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace Steinberg {
namespace Vst {
class Editor;
} // namespace Vst

namespace Synth {

// What the controller needs of its editor class: making one, showing a value in it,
// knowing it again when it reports its destruction, and its host view. The editor class
// specializes this where it is defined.
template <class EditorType>
struct EditorTraits;

template <class EditorType, class ParameterType>
class PlugController : public Vst::EditController, public Vst::IMidiMapping {
public:
    using Traits = EditorTraits<EditorType>;

    PlugController() = default;
    ~PlugController() override
    {
        // The list holds no references: each editor holds one on this controller, so
        // none is alive here.
        editors.clear();
    }

    tresult queryInterface(const TUID iid, void** obj) override
    {
        if (!obj)
            return kInvalidArgument;
        if (answerInterface<Vst::IMidiMapping>(this, iid, obj) ||
            answerInterface<Vst::IEditController>(this, iid, obj) ||
            answerInterface<Vst::IEditController2>(this, iid, obj) ||
            answerInterface<IPluginBase>(static_cast<Vst::IEditController*>(this), iid, obj) ||
            answerInterface<Vst::IConnectionPoint>(this, iid, obj))
            return kResultOk;
        return FObject::queryInterface(iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    FClassID isA() const override { return getFClassID(); }
    bool isA(FClassID name) const override { return isTypeOf(name, false); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override
    {
        if (classIDsEqual(name, getFClassID()))
            return true;
        return askBaseClass && (classIDsEqual(name, "EditController") || classIDsEqual(name, "ComponentBase") ||
                                classIDsEqual(name, "FObject"));
    }
    static FClassID getFClassID() { return "PlugController"; }

    tresult initialize(FUnknown* context) override
    {
        try {
            return registerParameters(context);
        } catch (...) {
            std::fputs("Brimlark: the controller could not register its parameters\n", stderr);
        }
        return kOutOfMemory;
    }

    tresult setComponentState(IBStream* state) override
    {
        try {
            return applyState(state);
        } catch (...) {
            std::fputs("Brimlark: the processor's state could not be shown\n", stderr);
        }
        return kInternalError;
    }

    tresult setParamNormalized(Vst::ParamID tag, Vst::ParamValue value) override
    {
        Vst::Parameter* parameter = getParameterObject(tag);
        if (!parameter)
            return kResultFalse;
        parameter->setNormalized(value);
        // Indexed: an editor's update may lead to a view being closed.
        for (size_t i = 0; i < editors.size(); ++i) {
            try {
                Traits::updateUI(editors[i], tag, value);
            } catch (...) {
                // One editor failing to show a value does not keep it from the others.
            }
        }
        return kResultOk;
    }

    IPlugView* createView(FIDString name) override
    {
        if (!name || std::strcmp(name, Vst::ViewType::kEditor) != 0)
            return nullptr;
        try {
            editors.reserve(editors.size() + 1);
            EditorType* editor = Traits::create(this);
            if (!editor)
                return nullptr;
            editors.push_back(editor);
            return Traits::plugView(editor);
        } catch (const std::bad_alloc&) {
            std::fputs("Brimlark: not enough memory to open the editor\n", stderr);
        } catch (...) {
            std::fputs("Brimlark: the editor could not be opened\n", stderr);
        }
        return nullptr;
    }

    void editorDestroyed(Vst::EditorView* editor) override
    {
        auto found = std::find_if(editors.begin(), editors.end(),
                                  [editor](EditorType* e) { return Traits::isView(e, editor); });
        if (found != editors.end())
            editors.erase(found);
    }

    tresult getMidiControllerAssignment(int32, int16, Vst::CtrlNumber, Vst::ParamID&) override
    {
        return kResultFalse;
    }

    static FUnknown* createInstance(void*) noexcept
    {
        try {
            return static_cast<Vst::IEditController*>(new PlugController());
        } catch (...) {
            std::fputs("Brimlark: not enough memory to create the controller\n", stderr);
        }
        return nullptr;
    }

    // Every editor made by createView and not yet destroyed, in creation order.
    std::vector<EditorType*> editors;

private:
    tresult registerParameters(FUnknown* context)
    {
        const tresult result = EditController::initialize(context);
        if (result != kResultOk)
            return result;
        std::unique_ptr<ParameterType> table = makeTable();
        if (!table)
            return kOutOfMemory;
        for (auto& value : table->value)
            if (value->addParameter(parameters) != kResultOk)
                return kResultFalse;
        return kResultOk;
    }

    tresult applyState(IBStream* state)
    {
        bool applied = true;
        const tresult result = ParameterStateFormat::readStateComplete(state, [&](uint32 id, double normalized) {
            if (applied && setParamNormalized(id, normalized) != kResultOk)
                applied = false;
        });
        if (result == kOutOfMemory)
            std::fputs("Brimlark: not enough memory to read the processor's state\n", stderr);
        if (result != kResultOk)
            return result;
        return applied ? kResultOk : kResultFalse;
    }

    static std::unique_ptr<ParameterType> makeTable() noexcept
    {
        try {
            return std::make_unique<ParameterType>();
        } catch (...) {
            std::fputs("Brimlark: not enough memory for the parameter table\n", stderr);
        }
        return nullptr;
    }
};

} // namespace Synth
} // namespace Steinberg
