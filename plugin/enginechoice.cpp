#include "plugin/enginechoice.hpp"

#include "dsp/dspcore.hpp"
#include "plugin/instructionset.hpp"

namespace Steinberg {
namespace Synth {

std::unique_ptr<DSPInterface> createEngine(int level)
{
    if (level >= kLevelAVX512)
        return std::make_unique<DSPCore_AVX512>();
    if (level >= kLevelAVX2)
        return std::make_unique<DSPCore_AVX2>();
    if (level >= kLevelAVX)
        return std::make_unique<DSPCore_AVX>();
    return nullptr;
}

} // namespace Synth
} // namespace Steinberg
