// The editor window's base: the frame with the palette's background, the run-loop
// bridge to the host, and the values carried between controls and the host.
#pragma once

#include "gui/arraycontrol.hpp"
#include "gui/palette.hpp"
#include "parameters/parameters.hpp"
#include "platform/vst3/editor/vstguieditor.hpp"
#include "platform/vstgui/control.hpp"
#include "platform/vstgui/frame.hpp"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace VSTGUI {
class Label;
class GroupLabel;
template <Pelmor::Style style> class Knob;
template <Pelmor::Style style> class CheckBox;
template <typename Scale, Pelmor::Style style> class TextKnob;
template <typename Scale> class BarBox;
} // namespace VSTGUI

namespace Steinberg {
namespace Vst {

class PlugEditor : public VSTGUIEditor, public VSTGUI::IControlListener, public VSTGUI::IMouseObserver {
public:
    explicit PlugEditor(void* controller);
    ~PlugEditor() override;

    bool open(void* parent, const VSTGUI::PlatformType& type = VSTGUI::PlatformType::kDefaultNative) override;
    void close() override;

    // A control's change: to the controller and the host.
    void valueChanged(VSTGUI::CControl* control) override;
    // The same for a parameter without a control of its own.
    virtual void valueChanged(ParamID id, ParamValue value);
    // Shows a value that reached the controller; sends nothing back.
    virtual void updateUI(ParamID id, ParamValue value);

    void onMouseEntered(VSTGUI::CView* view, VSTGUI::CFrame* frame) override;
    void onMouseExited(VSTGUI::CView* view, VSTGUI::CFrame* frame) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CFrame* frame, const VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    // A right click asks the host for the context menu of the parameter under it.
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CFrame* frame, const VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;

    // Builds every control into frame; true on success.
    virtual bool prepareUI() = 0;

    // Keeps a reference on control under id, replacing (and releasing) any earlier one.
    void addToControlMap(ParamID id, VSTGUI::CControl* control);
    // Enters an array control under its first id (with a reference) and under each of its ids.
    void addToArrayControlMap(VSTGUI::ArrayControl* control);

    std::unique_ptr<ParameterInterface> param;
    std::unordered_map<ParamID, VSTGUI::CControl*> controlMap;
    std::unordered_map<ParamID, VSTGUI::ArrayControl*> arrayControlMap;
    std::unordered_map<ParamID, VSTGUI::ArrayControl*> arrayControlOwners;
    ViewRect viewRect{0, 0, 512, 512};
    Palette palette;
};

// The reverb's editor: 1278 by 650, every control bound to its parameter.
class Editor : public PlugEditor {
public:
    explicit Editor(void* controller);
    bool prepareUI() override;

    // Each factory makes one view (rectangles as left, top, width, height), binds it to
    // its parameter with the controller's value and the table's default, and adds it to
    // the frame, which holds it from then on.
    VSTGUI::Label* addLabel(const std::string& name, VSTGUI::CHoriTxtAlign align, double left, double top,
                            double width, double height, double textSize);
    VSTGUI::GroupLabel* addGroupLabel(const std::string& name, double left, double top, double width, float height,
                                      float textSize);
    // labelPosition 3 puts the caption to the right of the knob's box, anything else below.
    VSTGUI::Label* addKnobLabel(const std::string& name, int32 labelPosition, double left, double top, double width,
                                double height, double margin, double textSize);
    template <Pelmor::Style style>
    std::pair<VSTGUI::Knob<style>*, VSTGUI::Label*> addKnob(const std::string& name, ParamID id, int32 labelPosition,
                                                            double left, double top, double width, double margin,
                                                            double textSize, double labelMargin);
    VSTGUI::CheckBox<Pelmor::Style::main>* addCheckBox(const std::string& name, ParamID id, double left, double top,
                                                       double width, double height, double textSize);
    template <typename Scale>
    VSTGUI::TextKnob<Scale, Pelmor::Style::main>* addTextKnob(ParamID id, const Scale& scale, bool isDecibel,
                                                              int32 precision, int32 offset, double left, double top,
                                                              double width, double height, double textSize);
    template <typename Scale>
    VSTGUI::BarBox<Scale>* addBarBox(ParamID firstId, size_t count, const std::string& name, double left, double top,
                                     double width, double height);
};

} // namespace Vst
} // namespace Steinberg
