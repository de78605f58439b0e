/*
 * Sends the values of a control bound to parameter ids to the host and tells its own sends apart
 * from changes the host makes. updateValueAt records each value in sent before passing it to the
 * edit controller inside a begin and end edit on the frame. isEcho later compares a host value
 * with that record, and forgetSent clears the record when the host sets a value of its own.
 */
#include "gui/arraycontrol.hpp"

#include "gui/plugeditor.hpp"
#include "platform/vstgui/frame.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace VSTGUI {

// Every element starts with NaN in sent, so isEcho answers false until a first send. sent has one
// entry per id, not per value.
ArrayControl::ArrayControl(Steinberg::Vst::PlugEditor* editor_, const CRect& size, std::vector<uint32_t> id_,
                           std::vector<double> value_, std::vector<double> defaultValue_)
    : CControl(size, nullptr, -1, nullptr), editor(editor_), id(std::move(id_)), value(std::move(value_)),
      defaultValue(std::move(defaultValue_)), sent(id.size(), std::numeric_limits<double>::quiet_NaN())
{
}

namespace {

// A few float steps either side of the float nearest x: hosts round once, some twice.
std::pair<double, double> floatSteps(double x)
{
    // Gives a range of nine floats: the nearest to x and four on each side. For example, x = 0.5
    // gives 0.5 minus four steps of 2^-25 up to 0.5 plus four steps of 2^-24, since the step
    // doubles at 0.5.
    constexpr int steps = 4;
    float low = static_cast<float>(x);
    float high = low;
    for (int i = 0; i < steps; ++i) {
        low = std::nextafter(low, -std::numeric_limits<float>::infinity());
        high = std::nextafter(high, std::numeric_limits<float>::infinity());
    }
    return {low, high};
}

} // namespace

bool ArrayControl::isEcho(size_t index, double hostValue) const
{
    if (index >= sent.size() || index >= id.size() || std::isnan(sent[index]))
        return false;
    const auto [low, high] = floatSteps(sent[index]);
    if (hostValue >= low && hostValue <= high)
        return true;
    // Ardour keeps the plain value instead: near an end of a range around zero, that is
    // many float steps of the normalized value.
    Steinberg::Vst::EditController* controller = editor ? editor->getController() : nullptr;
    if (!controller)
        return false;
    const auto [plainLow, plainHigh] = floatSteps(controller->normalizedParamToPlain(id[index], sent[index]));
    const double a = controller->plainParamToNormalized(id[index], plainLow);
    const double b = controller->plainParamToNormalized(id[index], plainHigh);
    // The plain value's neighbours may map back to normalized in either order, so min and max
    // bound the range.
    return hostValue >= std::min(a, b) && hostValue <= std::max(a, b);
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
    // The frame and this control stay referenced until the edit ends, whatever the controller's
    // calls do in between.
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
    // When the lengths differ, nothing is sent at all.
    if (value.size() != id.size())
        return;
    for (size_t i = 0; i < id.size(); ++i)
        updateValueAt(i);
}

} // namespace VSTGUI
