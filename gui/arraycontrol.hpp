// A control bound to a list of parameter ids: the base of the bar-graph editors.
#pragma once

#include "platform/vstgui/control.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace Steinberg::Vst {
class PlugEditor;
}

namespace VSTGUI {

// The editor a control sends through, shared by the control and its copies: the editor
// lets go of the controls it holds by setting this to none, and a copy, which the editor
// does not know, must forget it then too.
class EditorLink {
public:
    EditorLink(Steinberg::Vst::PlugEditor* editor = nullptr)
        : cell(std::make_shared<Steinberg::Vst::PlugEditor*>(editor))
    {
    }
    EditorLink(const EditorLink&) = default;
    // Sets the editor of every control that shares the link.
    EditorLink& operator=(Steinberg::Vst::PlugEditor* editor)
    {
        *cell = editor;
        return *this;
    }
    EditorLink& operator=(const EditorLink&) = delete;

    Steinberg::Vst::PlugEditor* get() const { return *cell; }
    operator Steinberg::Vst::PlugEditor*() const { return *cell; }
    Steinberg::Vst::PlugEditor* operator->() const { return *cell; }

private:
    std::shared_ptr<Steinberg::Vst::PlugEditor*> cell;
};

class ArrayControl : public CControl {
public:
    // The editor owns its controls, so the control does not hold the editor.
    ArrayControl(Steinberg::Vst::PlugEditor* editor, const CRect& size, std::vector<uint32_t> id,
                 std::vector<double> value, std::vector<double> defaultValue);

    // Sends element index to the host, inside an edit of its id.
    void updateValueAt(size_t index);
    // Sends every element in index order.
    void updateValue();
    // True when a value from the host is this control's own last send of element index
    // coming back, as near as a host that keeps the normalized or the plain value in
    // single precision can give it.
    bool isEcho(size_t index, double hostValue) const;
    // A value the host set itself: what was sent before is no longer what it holds.
    void forgetSent(size_t index);

    EditorLink editor;
    std::vector<uint32_t> id;
    std::vector<double> value;
    std::vector<double> defaultValue;

protected:
    // The last value sent for each element; NaN while nothing is outstanding.
    std::vector<double> sent;

    ArrayControl(const ArrayControl&) = default;
    ~ArrayControl() noexcept override = default;
};

} // namespace VSTGUI
