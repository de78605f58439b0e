// Which build of the reverb engine a processor gets on this chip.
#pragma once

#include "dsp/dspinterface.hpp"

#include <memory>

namespace Steinberg {
namespace Synth {

// What is written to standard error when the chip runs none of the builds.
inline constexpr char unsupportedChipMessage[] = "\nError: Instruction set AVX or later not supported on this computer";

enum class EngineKind { none, avx, avx2, avx512 };

// The best build for an instruction-set level; none below AVX.
EngineKind engineKindFor(int level);

// An engine of that build, or null below AVX. Throws std::bad_alloc when the engine
// cannot be built.
std::unique_ptr<DSPInterface> createEngine(int level);

} // namespace Synth
} // namespace Steinberg
