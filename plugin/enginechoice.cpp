/*
 * Maps an instruction-set level to the widest engine build it allows and constructs that build;
 * the checks run from the highest level down, so level 9, AVX-512F alone, gets the AVX2 build.
 */
#include "plugin/enginechoice.hpp"

#include "dsp/dspcore.hpp"
#include "plugin/instructionset.hpp"

namespace Steinberg {
namespace Synth {

EngineKind engineKindFor(int level)
{
    if (level >= kLevelAVX512)
        return EngineKind::avx512;
    if (level >= kLevelAVX2)
        return EngineKind::avx2;
    if (level >= kLevelAVX)
        return EngineKind::avx;
    return EngineKind::none;
}

std::unique_ptr<DSPInterface> createEngine(int level)
{
    switch (engineKindFor(level)) {
    case EngineKind::avx512:
        return std::make_unique<DSPCore_AVX512>();
    case EngineKind::avx2:
        return std::make_unique<DSPCore_AVX2>();
    case EngineKind::avx:
        return std::make_unique<DSPCore_AVX>();
    case EngineKind::none:
        break;
    }
    return nullptr;
}

} // namespace Synth
} // namespace Steinberg
