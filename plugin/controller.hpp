// The controller class the factory offers.
#pragma once

#include "parameters/parameters.hpp"
#include "plugin/plugcontroller.hpp"

namespace Steinberg {
namespace Synth {

// The editor class is not part of the module yet: no view is made, so the editor list
// stays empty and nothing else here is ever reached.
template <>
struct EditorTraits<Vst::Editor> {
    static Vst::Editor* create(Vst::EditController*) { return nullptr; }
    static void updateUI(Vst::Editor*, Vst::ParamID, Vst::ParamValue) {}
    static bool isView(Vst::Editor*, Vst::EditorView*) { return false; }
    static IPlugView* plugView(Vst::Editor*) { return nullptr; }
};

using Controller = PlugController<Vst::Editor, GlobalParameter>;

} // namespace Synth
} // namespace Steinberg
