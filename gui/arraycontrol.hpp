// A control bound to a list of parameter ids: the base of the bar-graph editors.
#pragma once

#include "platform/vstgui/control.hpp"

#include <cstdint>
#include <vector>

namespace Steinberg::Vst {
class PlugEditor;
}

namespace VSTGUI {

class ArrayControl : public CControl {
public:
    // The editor owns its controls, so the control does not hold the editor.
    ArrayControl(Steinberg::Vst::PlugEditor* editor, const CRect& size, std::vector<uint32_t> id,
                 std::vector<double> value, std::vector<double> defaultValue);

    // Sends element index to the host, inside an edit of its id.
    void updateValueAt(size_t index);
    // Sends every element in index order.
    void updateValue();

    Steinberg::Vst::PlugEditor* editor;
    std::vector<uint32_t> id;
    std::vector<double> value;
    std::vector<double> defaultValue;

protected:
    ArrayControl(const ArrayControl&) = default;
    ~ArrayControl() noexcept override = default;
};

} // namespace VSTGUI
