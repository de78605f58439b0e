// The processor's state field by field, and a patch that is heard at once, for the
// suites and programs that drive the bundle.
#pragma once

#include "tests/host/testhost.hpp"

#include <cstring>
#include <vector>

namespace ModuleTesting {

using namespace TestHost;

inline constexpr size_t stateSize = 869 * 8 + 8 * 4;

inline bool isIntegerId(uint32 id) { return (id >= 864 && id <= 870) || id == 876; }

// The processor's state, field by field.
class StateFields {
public:
    StateFields() : bytes(stateSize, 0) {}
    explicit StateFields(std::vector<uint8> bytes) : bytes(std::move(bytes)) {}

    static size_t offset(uint32 id)
    {
        size_t at = 0;
        for (uint32 i = 0; i < id; ++i)
            at += isIntegerId(i) ? 4 : 8;
        return at;
    }
    double normalized(uint32 id) const
    {
        double value = 0;
        std::memcpy(&value, bytes.data() + offset(id), 8);
        return value;
    }
    uint32 integer(uint32 id) const
    {
        uint32 value = 0;
        std::memcpy(&value, bytes.data() + offset(id), 4);
        return value;
    }
    void setNormalized(uint32 id, double value) { std::memcpy(bytes.data() + offset(id), &value, 8); }
    void setInteger(uint32 id, uint32 value) { std::memcpy(bytes.data() + offset(id), &value, 4); }

    std::vector<uint8> bytes;
};

// A patch whose reverb is heard from the first sample on: delays of a few milliseconds,
// feedback at every level, no dry signal, random offsets in every group and the time and
// d1Feed groups modulated, so that the seed and each multiplier shape what is heard. At
// the defaults 256 delays of 0.1 s run in series, nothing but the dry signal reaches the
// output for about 25 seconds, and two outputs that agree show only that.
struct Patch {
    uint32 seed = 0;
    // Normalized, per group: time, innerFeed, d1Feed, d2Feed, d3Feed, d4Feed.
    double multiply[6] = {0.75, 1.0, 1.0, 1.0, 1.0, 1.0};
    double offsetRange[6] = {0.5, 0.2, 0.2, 0.2, 0.2, 0.2};
    uint32 modulation[6] = {1, 0, 1, 0, 0, 0};

    std::vector<uint8> state() const
    {
        StateFields fields;
        for (uint32 id = 0; id < 256; ++id)
            fields.setNormalized(id, 0.3 + 0.15 * ((id * 37) % 101) / 101.0); // about 5 to 30 ms
        for (uint32 id = 256; id < 852; ++id)
            fields.setNormalized(id, 0.5 + (id % 2 ? 0.35 : -0.3) * ((id * 53) % 97) / 97.0);
        for (uint32 g = 0; g < 6; ++g) {
            fields.setNormalized(852 + g, multiply[g]);
            fields.setNormalized(858 + g, offsetRange[g]);
            fields.setInteger(864 + g, modulation[g]);
        }
        fields.setInteger(870, seed);
        fields.setNormalized(871, 0.6);  // stereoCross 0.2
        fields.setNormalized(872, 0.5);  // stereoSpread
        fields.setNormalized(873, 0.0);  // dry
        fields.setNormalized(874, 0.5);  // wet 1
        fields.setNormalized(875, 0.5);  // smoothness 1 s
        fields.setInteger(876, 0);       // bypass
        return fields.bytes;
    }
};

} // namespace ModuleTesting
