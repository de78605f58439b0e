// An editor of the tests' own on the editor base: the six multiplier boxes, a knob, a
// check box and the panic button, bound as the layout binds them, and a controller
// that makes such editors.
#pragma once

#include "gui/checkbox.hpp"
#include "gui/knob.hpp"
#include "gui/panicbutton.hpp"
#include "gui/plugeditor.hpp"
#include "gui/textknob.hpp"
#include "parameters/parameters.hpp"
#include "parameters/scales.hpp"
#include "plugin/plugcontroller.hpp"
#include "tests/host/testhost.hpp"

#include <memory>

namespace BrimlarkTest {

using namespace Steinberg;

// An editor on PlugEditor whose controls sit at fixed frame rectangles, so that tests can aim the
// pointer at them and read back what each control shows.
class WidgetEditor : public Vst::PlugEditor {
public:
    static constexpr Vst::ParamID knobId = 873;  // dry
    static constexpr Vst::ParamID checkId = 864; // time modulation
    static constexpr int width = 320;
    static constexpr int height = 260;
    // The rectangles are in frame coordinates; the window tests add the parent window's offset to
    // them before moving the pointer.
    static inline const VSTGUI::CRect knobRect{200, 60, 260, 110};
    static inline const VSTGUI::CRect checkRect{200, 20, 280, 40};
    static inline const VSTGUI::CRect panicRect{110, 200, 280, 240};
    // Stacks the boxes 30 pixels apart from id 852: for 853 the top is 20 + 30 = 50, giving {110,
    // 50, 190, 70}, and for 857 it is 170.
    static VSTGUI::CRect boxRect(Vst::ParamID id)
    {
        const double top = 20 + 30.0 * (id - 852);
        return {110, top, 190, top + 20};
    }

    explicit WidgetEditor(void* controller) : PlugEditor(controller)
    {
        // A GlobalParameter of the editor's own, used only by setValues to give each control its
        // default.
        param = std::make_unique<Synth::GlobalParameter>();
        viewRect = ViewRect(0, 0, width, height);
        setRect(viewRect);
    }

    // What open does, less the window: a frame with the controls in it.
    void openHeadless()
    {
        // The frame has to exist before prepareUI, which adds every control to it.
        frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, width, height), this);
        frame->setBackgroundColor(palette.background);
        frame->registerMouseObserver(this);
        prepareUI();
    }

    bool prepareUI() override
    {
        using namespace VSTGUI;
        // Box 852 runs on a log scale shown with 8 digits; boxes 853 to 857 use the unit scale
        // with 4.
        addBox(new TextKnob<Corvane::LogScale<double>, Pelmor::Style::main>(
                   boxRect(852), this, 852, font(), palette, Scales::timeMultiply, false),
               8);
        for (Vst::ParamID id = 853; id <= 857; ++id)
            addBox(new TextKnob<Corvane::LinearScale<double>, Pelmor::Style::main>(
                       boxRect(id), this, static_cast<int32_t>(id), font(), palette, Scales::unitScale, false),
                   4);
        // The check box takes only the controller's current value and no default, unlike the
        // controls that go through setValues.
        auto* check = new CheckBox<Pelmor::Style::main>(checkRect, this, checkId, "", font(), palette);
        check->setTextSize(12);
        check->setValueNormalized(static_cast<float>(controller->getParamNormalized(checkId)));
        bind(checkId, check);
        auto* knob = new Knob<Pelmor::Style::main>(knobRect, this, knobId, palette);
        setValues(knobId, knob);
        bind(knobId, knob);
        // The panic button is added to the frame but not to the control map, so control and shown
        // cannot reach it.
        frame->addView(new PanicButton(panicRect, this, this, "Panic!", font(18), palette));
        return true;
    }

    // Map::at throws for an id that was never bound; the static_cast is unchecked, so C must be
    // the control's real type.
    template <class C> C* control(Vst::ParamID id) { return static_cast<C*>(controlMap.at(id)); }
    float shown(Vst::ParamID id) { return controlMap.at(id)->getValueNormalized(); }

private:
    // Builds a new description on each call; the panic button asks for 18, everything else gets
    // 12.
    static VSTGUI::CFontDesc* font(double size = 12) { return new VSTGUI::CFontDesc("sans-serif", size); }
    void setValues(Vst::ParamID id, VSTGUI::CControl* control)
    {
        control->setValueNormalized(static_cast<float>(controller->getParamNormalized(id)));
        // The default comes from the editor's own parameter, not from the controller's current
        // state.
        control->setDefaultValue(static_cast<float>(param->getDefaultNormalized(static_cast<int32>(id))));
    }
    void bind(Vst::ParamID id, VSTGUI::CControl* control)
    {
        frame->addView(control);
        addToControlMap(id, control);
    }
    // The box's tag, given at construction, doubles as its parameter id.
    template <class Box> void addBox(Box* box, int32_t precision)
    {
        const auto id = static_cast<Vst::ParamID>(box->getTag());
        setValues(id, box);
        box->precision = precision;
        bind(id, box);
    }
};

using WidgetController = Synth::PlugController<WidgetEditor, Synth::GlobalParameter>;

} // namespace BrimlarkTest

template <>
struct Steinberg::Synth::EditorTraits<BrimlarkTest::WidgetEditor> {
    // PlugController makes and reaches this editor only through these hooks.
    static BrimlarkTest::WidgetEditor* create(Vst::EditController* controller)
    {
        return new BrimlarkTest::WidgetEditor(controller);
    }
    static void updateUI(BrimlarkTest::WidgetEditor* editor, Vst::ParamID id, Vst::ParamValue value)
    {
        editor->updateUI(id, value);
    }
    static bool isView(BrimlarkTest::WidgetEditor* editor, Vst::EditorView* view)
    {
        // Comparing as EditorView pointers lets the cast adjust for the base subobject.
        return static_cast<Vst::EditorView*>(editor) == view;
    }
    static IPlugView* plugView(BrimlarkTest::WidgetEditor* editor) { return editor; }
};

namespace BrimlarkTest {

// A controller with its parameters and a recording handler, as a host sets it up.
struct ControllerHost {
    TestHost::ComponentHandler handler;
    // Held by its reference count: the destructor's release drops the reference made here.
    WidgetController* controller = new WidgetController;

    ControllerHost()
    {
        controller->initialize(nullptr);
        controller->setComponentHandler(&handler);
    }
    // The handler is detached before terminate, and release comes last, once nothing else uses the
    // controller.
    ~ControllerHost()
    {
        controller->setComponentHandler(nullptr);
        controller->terminate();
        controller->release();
    }
    // A view as createView hands it out, with its one reference.
    WidgetEditor* createEditor()
    {
        // The traits' create makes a WidgetEditor, so casting the view back is sound; the caller
        // owns its one reference and must release it.
        IPlugView* view = controller->createView(Vst::ViewType::kEditor);
        return static_cast<WidgetEditor*>(view);
    }
    // A reference into the handler, so it grows as the editor sends edits.
    std::vector<TestHost::Edit>& edits() { return handler.edits; }
};

} // namespace BrimlarkTest
