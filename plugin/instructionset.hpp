// Which instruction sets the chip and the operating system let the engine use.
#pragma once

#include <cstdint>

namespace Steinberg {
namespace Synth {

struct CpuidRegisters {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// The chip's identification instructions, behind an interface so tests can stand in
// for chips this machine is not.
class ChipIdentification {
public:
    virtual ~ChipIdentification() = default;
    virtual CpuidRegisters cpuid(uint32_t leaf, uint32_t subleaf) const = 0;
    // Only asked after CPUID has reported OSXSAVE.
    virtual uint64_t xgetbv(uint32_t index) const = 0;
};

// CPUID and XGETBV of the chip this code runs on.
const ChipIdentification& hostChip();

// Levels: 0 nothing usable, 1 SSE, 2 SSE2, 3 SSE3, 4 SSSE3, 5 SSE4.1, 6 SSE4.2 and
// POPCNT, 7 AVX, 8 AVX2 with FMA, 9 AVX-512F, 10 AVX-512F with VL, BW and DQ.
enum InstructionSetLevel : int {
    kLevelAVX = 7,
    kLevelAVX2 = 8,
    kLevelAVX512F = 9,
    kLevelAVX512 = 10,
};

// Probes once per module and answers the cached level afterwards.
int instructionSetLevel();

// Test seams: the chip the next probe asks (null: the real one), and forgetting the
// cached level so the next call probes again.
void setChipIdentification(const ChipIdentification* chip);
void resetInstructionSetLevel();

} // namespace Synth
} // namespace Steinberg
