#include "plugin/instructionset.hpp"

#include <atomic>
#include <cpuid.h>

namespace Steinberg {
namespace Synth {

namespace {

class HostChip final : public ChipIdentification {
public:
    CpuidRegisters cpuid(uint32_t leaf, uint32_t subleaf) const override
    {
        CpuidRegisters r;
        __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
        return r;
    }

    uint64_t xgetbv(uint32_t index) const override
    {
        uint32_t low = 0;
        uint32_t high = 0;
        // Spelled as an instruction so this file needs no XSAVE compiler flag.
        asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(index));
        return (static_cast<uint64_t>(high) << 32) | low;
    }
};

const HostChip realChip;

// Atomic only so that two hosts' threads creating processors at once are well defined;
// they would store the same value anyway.
std::atomic<int> cachedLevel{-1};
std::atomic<const ChipIdentification*> chipOverride{nullptr};

constexpr bool bit(uint32_t value, int n) { return (value >> n) & 1u; }

int probe(const ChipIdentification& chip)
{
    const CpuidRegisters leaf0 = chip.cpuid(0, 0);
    const uint32_t maxLeaf = leaf0.eax;
    if (maxLeaf == 0)
        return 0;

    const CpuidRegisters leaf1 = chip.cpuid(1, 0);
    if (!bit(leaf1.edx, 0) || !bit(leaf1.edx, 23))
        return 0;
    if (!bit(leaf1.edx, 15) || !bit(leaf1.edx, 24))
        return 0;
    if (!bit(leaf1.edx, 25))
        return 0;

    auto found = [](int level) {
        cachedLevel.store(level, std::memory_order_relaxed);
        return level;
    };

    if (!bit(leaf1.edx, 26))
        return found(1);
    if (!bit(leaf1.ecx, 0))
        return found(2);
    if (!bit(leaf1.ecx, 9))
        return found(3);
    if (!bit(leaf1.ecx, 19))
        return found(4);
    if (!bit(leaf1.ecx, 20) || !bit(leaf1.ecx, 23))
        return found(5);
    if (!bit(leaf1.ecx, 27))
        return found(6);
    const uint64_t xcr0 = chip.xgetbv(0);
    if (!bit(static_cast<uint32_t>(xcr0), 1) || !bit(static_cast<uint32_t>(xcr0), 2))
        return found(6);
    if (!bit(leaf1.ecx, 28))
        return found(6);

    // Leaves above the highest one reported answer garbage on some chips.
    const CpuidRegisters leaf7 = maxLeaf >= 7 ? chip.cpuid(7, 0) : CpuidRegisters{};
    // The AVX2 build also fuses multiply-adds, so FMA3 belongs to that level.
    if (!bit(leaf7.ebx, 5) || !bit(leaf1.ecx, 12))
        return found(kLevelAVX);
    if (!bit(leaf7.ebx, 16))
        return found(kLevelAVX2);
    const CpuidRegisters leafD = maxLeaf >= 0xD ? chip.cpuid(0xD, 0) : CpuidRegisters{};
    if (!bit(leafD.eax, 5) || !bit(leafD.eax, 6))
        return found(kLevelAVX2);
    // The chip may support the AVX-512 registers while the system does not save them;
    // opmask, upper halves of ZMM0-15 and ZMM16-31 must all be enabled.
    if (!bit(static_cast<uint32_t>(xcr0), 5) || !bit(static_cast<uint32_t>(xcr0), 6) ||
        !bit(static_cast<uint32_t>(xcr0), 7))
        return found(kLevelAVX2);
    if (bit(leaf7.ebx, 31) && bit(leaf7.ebx, 30) && bit(leaf7.ebx, 17))
        return found(kLevelAVX512);
    return found(kLevelAVX512F);
}

} // namespace

const ChipIdentification& hostChip() { return realChip; }

int instructionSetLevel()
{
    const int cached = cachedLevel.load(std::memory_order_relaxed);
    if (cached >= 0)
        return cached;
    cachedLevel.store(0, std::memory_order_relaxed);
    const ChipIdentification* chip = chipOverride.load(std::memory_order_relaxed);
    return probe(chip ? *chip : realChip);
}

void setChipIdentification(const ChipIdentification* chip) { chipOverride.store(chip, std::memory_order_relaxed); }

void resetInstructionSetLevel() { cachedLevel.store(-1, std::memory_order_relaxed); }

} // namespace Synth
} // namespace Steinberg
