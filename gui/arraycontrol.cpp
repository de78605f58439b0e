#include "gui/arraycontrol.hpp"

#include "gui/plugeditor.hpp"
#include "platform/vstgui/frame.hpp"

#include <cmath>
#include <limits>

namespace VSTGUI {

ArrayControl::ArrayControl(Steinberg::Vst::PlugEditor* editor_, const CRect& size, std::vector<uint32_t> id_,
                           std::vector<double> value_, std::vector<double> defaultValue_)
    : CControl(size, nullptr, -1, nullptr), editor(editor_), id(std::move(id_)), value(std::move(value_)),
      defaultValue(std::move(defaultValue_)), sent(id.size(), std::numeric_limits<double>::quiet_NaN())
{
}

bool ArrayControl::isEcho(size_t index, double hostValue) const
{
    if (index >= sent.size() || std::isnan(sent[index]))
        return false;
    // A few steps of a float around the nearest float: hosts round once, some twice.
    constexpr int steps = 4;
    float low = static_cast<float>(sent[index]);
    float high = low;
    for (int i = 0; i < steps; ++i) {
        low = std::nextafter(low, -1.0f);
        high = std::nextafter(high, 2.0f);
    }
    return hostValue >= low && hostValue <= high;
}

void ArrayControl::forgetSent(size_t index)
{
    if (index < sent.size())
        sent[index] = std::numeric_limits<double>::quiet_NaN();
}

void ArrayControl::updateValueAt(size_t index)
{
    if (index >= id.size() || index >= value.size() || !editor)
        return;
    const SharedPointer<CFrame> frame(getFrame());
    if (!frame)
        return;
    const SharedPointer<ArrayControl> self(this);
    // The echo through the editor's updateUI writes into value, so send copies.
    const uint32_t paramId = id[index];
    const double normalized = value[index];
    if (index < sent.size())
        sent[index] = normalized;
    frame->beginEdit(static_cast<int32_t>(paramId));
    if (Steinberg::Vst::EditController* controller = editor->getController()) {
        Steinberg::IPtr<Steinberg::Vst::EditController> keep(controller);
        controller->setParamNormalized(paramId, normalized);
        controller->performEdit(paramId, normalized);
    }
    frame->endEdit(static_cast<int32_t>(paramId));
}

void ArrayControl::updateValue()
{
    if (value.size() != id.size())
        return;
    for (size_t i = 0; i < id.size(); ++i)
        updateValueAt(i);
}

} // namespace VSTGUI
