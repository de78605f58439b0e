#include "gui/plugeditor.hpp"

namespace Steinberg {
namespace Vst {

// The window stays empty until the layout is built here.
bool Editor::prepareUI()
{
    return true;
}

} // namespace Vst
} // namespace Steinberg
