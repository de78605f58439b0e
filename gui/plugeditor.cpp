#include "gui/plugeditor.hpp"

#include "gui/runloop.hpp"
#include "platform/vstgui/x11/frameconfig.hpp"

#include <algorithm>
#include <cmath>

namespace Steinberg {
namespace Vst {

PlugEditor::PlugEditor(void* controller) : VSTGUIEditor(controller)
{
    palette.load();
    setRect(viewRect);
}

PlugEditor::~PlugEditor()
{
    // A host may release a view it never removed: the window goes before the palette
    // and the controls it draws with.
    if (frame)
        close();
    // The controls may outlive the editor in someone else's hands; they must not reach it.
    for (auto& entry : controlMap) {
        if (entry.second->getListener() == this)
            entry.second->setListener(nullptr);
        entry.second->forget();
    }
    controlMap.clear();
    arrayControlMap.clear();
    for (auto& entry : arrayControlOwners) {
        if (entry.second->editor == this)
            entry.second->editor = nullptr;
        entry.second->forget();
    }
    arrayControlOwners.clear();
    param.reset();
}

bool PlugEditor::open(void* parent, const VSTGUI::PlatformType& type)
{
    if (frame)
        return false;
    setIdleRate(16);
    frame = new VSTGUI::CFrame(VSTGUI::CRect(viewRect.left, viewRect.top, viewRect.right, viewRect.bottom), this);
    frame->setBackgroundColor(palette.background);
    frame->registerMouseObserver(this);

    VSTGUI::X11::FrameConfig config;
    auto* made = new RunLoop(plugFrame.get());
    const bool hostLoop = made->runLoop != nullptr;
    auto bridge = VSTGUI::owned(static_cast<VSTGUI::X11::IRunLoop*>(made));
    // A bridge to no host loop would be taken for a loop that refuses the X connection;
    // without one the kit says plainly that the window has nothing to drive it.
    if (hostLoop)
        config.runLoop = std::move(bridge);
    // A window that did not open is noticed by the caller, which closes the frame again.
    frame->open(parent, type, &config);
    return prepareUI();
}

void PlugEditor::close()
{
    if (!frame)
        return;
    VSTGUI::CFrame* closing = frame;
    frame = nullptr;
    closing->unregisterMouseObserver(this);
    // Views that leave during a gesture still end their edits with the host. Whoever
    // else holds the frame keeps an empty one without a window.
    closing->close();
    closing->setEditor(nullptr);
    closing->forget();
}

void PlugEditor::valueChanged(VSTGUI::CControl* control)
{
    if (!control)
        return;
    valueChanged(static_cast<ParamID>(control->getTag()), static_cast<ParamValue>(control->getValueNormalized()));
}

void PlugEditor::valueChanged(ParamID id, ParamValue value)
{
    if (!controller)
        return;
    // Keeps the controller whatever its editors do while they show the value.
    IPtr<EditController> keep(controller);
    keep->setParamNormalized(id, value);
    keep->performEdit(id, value);
}

void PlugEditor::updateUI(ParamID id, ParamValue value)
{
    // The controller's parameter refuses a NaN; the window keeps its value as well.
    if (std::isnan(value))
        return;
    // A host may send an unchanged value many times a second: only a change is drawn.
    if (const auto single = controlMap.find(id); single != controlMap.end()) {
        VSTGUI::CControl* control = single->second;
        const float before = control->getValue();
        control->setValueNormalized(static_cast<float>(value));
        if (control->getValue() != before)
            control->invalid();
        return;
    }
    const auto element = arrayControlMap.find(id);
    if (element == arrayControlMap.end())
        return;
    VSTGUI::ArrayControl* control = element->second;
    const uint32 index = control->id.empty() ? 0 : id - control->id[0];
    if (control->id.empty() || index >= control->value.size()) {
        control->invalid();
        return;
    }
    // The host keeps what it is sent in single precision and sends that back: taken for
    // a change, it would be recorded for undo in place of the exact value.
    if (control->isEcho(index, value))
        return;
    const double shown = std::clamp(value, 0.0, 1.0);
    control->forgetSent(index);
    if (control->value[index] == shown)
        return;
    control->value[index] = shown;
    control->invalid();
}

void PlugEditor::addToControlMap(ParamID id, VSTGUI::CControl* control)
{
    if (!control)
        return;
    control->remember();
    auto [entry, added] = controlMap.try_emplace(id, control);
    if (added)
        return;
    VSTGUI::CControl* old = entry->second;
    entry->second = control;
    old->forget();
}

void PlugEditor::addToArrayControlMap(VSTGUI::ArrayControl* control)
{
    if (!control || control->id.empty())
        return;
    control->remember();
    const ParamID first = control->id[0];
    VSTGUI::ArrayControl* old = nullptr;
    if (auto [entry, added] = arrayControlOwners.try_emplace(first, control); !added) {
        old = entry->second;
        entry->second = control;
    }
    if (old && old != control) {
        // A copy of the released control shares its link and would outlive this editor.
        if (old->editor == this)
            old->editor = nullptr;
        // The released control's element entries would point at nothing.
        for (auto it = arrayControlMap.begin(); it != arrayControlMap.end();)
            it = it->second == old ? arrayControlMap.erase(it) : std::next(it);
    }
    for (const ParamID id : control->id)
        arrayControlMap[id] = control;
    if (old)
        old->forget();
}

void PlugEditor::onMouseEntered(VSTGUI::CView*, VSTGUI::CFrame*) {}

void PlugEditor::onMouseExited(VSTGUI::CView*, VSTGUI::CFrame*) {}

VSTGUI::CMouseEventResult PlugEditor::onMouseMoved(VSTGUI::CFrame*, const VSTGUI::CPoint&,
                                                   const VSTGUI::CButtonState&)
{
    return VSTGUI::kMouseEventNotHandled;
}

VSTGUI::CMouseEventResult PlugEditor::onMouseDown(VSTGUI::CFrame* pressed, const VSTGUI::CPoint& where,
                                                  const VSTGUI::CButtonState& buttons)
{
    if (buttons.getButtonState() != VSTGUI::kRButton || !pressed || !controller)
        return VSTGUI::kMouseEventNotHandled;
    IComponentHandler* handler = controller->getComponentHandler();
    if (!handler)
        return VSTGUI::kMouseEventNotHandled;
    void* obj = nullptr;
    if (handler->queryInterface(IComponentHandler3::iid, &obj) != kResultOk || !obj)
        return VSTGUI::kMouseEventNotHandled;
    const IPtr<IComponentHandler3> menus(static_cast<IComponentHandler3*>(obj), false);

    auto* control = dynamic_cast<VSTGUI::CControl*>(pressed->getViewAt(where));
    if (!control || control->getTag() == 0)
        return VSTGUI::kMouseEventNotHandled;
    const ParamID id = static_cast<ParamID>(control->getTag());
    // The host's menu may run a loop of its own, in which the host may let the view go.
    const IPtr<IPlugView> keep(this);
    IContextMenu* menu = menus->createContextMenu(this, &id);
    if (!menu)
        return VSTGUI::kMouseEventNotHandled;
    // The menu takes the pointer: a gesture still in progress would never see its release.
    pressed->onMouseCancel();
    menu->popup(static_cast<UCoord>(where.x), static_cast<UCoord>(where.y));
    menu->release();
    // The host's menu takes the release; a held press would send the next click here.
    return VSTGUI::kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

Editor::Editor(void* controller) : PlugEditor(controller)
{
    param = std::make_unique<Synth::GlobalParameter>();
    viewRect = ViewRect(0, 0, 1278, 650);
    setRect(viewRect);
}

} // namespace Vst
} // namespace Steinberg
