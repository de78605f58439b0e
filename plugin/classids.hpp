// The 16-byte ids under which the factory offers the two classes; the processor
// names its controller with the second.
#pragma once

#include "platform/vst3/fobject.hpp"

namespace Steinberg {
namespace Synth {

inline constexpr FUID processorClassID{0x43676AEF, 0xBB814CD6, 0x8B399AC3, 0xBF5DB320};
inline constexpr FUID controllerClassID{0x49742534, 0x262346CC, 0x8A1B37D4, 0xFD1B2B18};

} // namespace Synth
} // namespace Steinberg
