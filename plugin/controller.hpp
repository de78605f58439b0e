// The controller class the factory offers.
#pragma once

#include "gui/plugeditor.hpp"
#include "parameters/parameters.hpp"
#include "plugin/plugcontroller.hpp"

namespace Steinberg {
namespace Synth {

// The list holds no reference on an editor: the host's reference alone keeps it, and
// its destruction takes it out of the list.
template <>
struct EditorTraits<Vst::Editor> {
    static Vst::Editor* create(Vst::EditController* controller) { return new Vst::Editor(controller); }
    static void updateUI(Vst::Editor* editor, Vst::ParamID id, Vst::ParamValue value) { editor->updateUI(id, value); }
    static bool isView(Vst::Editor* editor, Vst::EditorView* view) { return static_cast<Vst::EditorView*>(editor) == view; }
    static IPlugView* plugView(Vst::Editor* editor) { return editor; }
};

using Controller = PlugController<Vst::Editor, GlobalParameter>;

} // namespace Synth
} // namespace Steinberg
