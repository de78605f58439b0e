// A chip whose identification registers are plain data, for probing chips this machine is not.
#pragma once

#include "plugin/instructionset.hpp"

#include <map>
#include <utility>

namespace TestChips {

using Steinberg::Synth::ChipIdentification;
using Steinberg::Synth::CpuidRegisters;

class FakeChip : public ChipIdentification {
public:
    std::map<std::pair<uint32_t, uint32_t>, CpuidRegisters> leaves;
    uint64_t xcr0 = 0;
    mutable int cpuidCalls = 0;
    mutable int xgetbvCalls = 0;

    CpuidRegisters cpuid(uint32_t leaf, uint32_t subleaf) const override
    {
        ++cpuidCalls;
        auto it = leaves.find({leaf, subleaf});
        return it == leaves.end() ? CpuidRegisters{} : it->second;
    }

    uint64_t xgetbv(uint32_t index) const override
    {
        ++xgetbvCalls;
        return index == 0 ? xcr0 : 0;
    }

    CpuidRegisters& leaf(uint32_t n) { return leaves[{n, 0}]; }
};

constexpr uint32_t b(int n) { return 1u << n; }

// Everything the top level asks for: AVX-512 F, VL, BW and DQ with the system saving
// every register state.
inline FakeChip fullChip()
{
    FakeChip chip;
    chip.leaf(0).eax = 0x16;
    chip.leaf(1).edx = b(0) | b(23) | b(15) | b(24) | b(25) | b(26);
    chip.leaf(1).ecx = b(0) | b(9) | b(19) | b(20) | b(23) | b(27) | b(28) | b(12);
    chip.leaf(7).ebx = b(5) | b(16) | b(31) | b(30) | b(17);
    chip.leaf(0xD).eax = b(0) | b(1) | b(2) | b(5) | b(6) | b(7);
    chip.xcr0 = b(0) | b(1) | b(2) | b(5) | b(6) | b(7);
    return chip;
}

// A chip of SSE4.2 with no AVX, such as Westmere.
inline FakeChip chipWithoutAvx()
{
    FakeChip chip = fullChip();
    chip.leaf(1).ecx &= ~(b(28) | b(12));
    chip.leaf(7).ebx = 0;
    return chip;
}

} // namespace TestChips
