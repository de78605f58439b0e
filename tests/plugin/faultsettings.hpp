// Legal settings that drive the reverb's feedback to inf and NaN, and a runner that
// plays them through the module next to the engine driven directly.
#pragma once

#include "tests/plugin/directengine.hpp"
#include "tests/plugin/moduletest.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ModuleTesting {

// A state with each floating value at `floating(id)` (normalized) and every integer
// field, bypass included, at 0.
inline std::vector<uint8> stateWith(const std::function<double(uint32)>& floating)
{
    StateFields fields;
    for (uint32 id = 0; id < 877; ++id) {
        if (isIntegerId(id))
            fields.setInteger(id, 0);
        else
            fields.setNormalized(id, floating(id));
    }
    return fields.bytes;
}

inline bool isFeed(uint32 id) { return id >= 256 && id < 852; }
inline bool isMultiplier(uint32 id) { return id >= 852 && id < 858; }

// Every feed at +1 or -1 at full multipliers, everything else at the bottom of its range.
inline std::vector<uint8> everyFeedAt(double plain)
{
    return stateWith([plain](uint32 id) { return isFeed(id) ? (plain + 1.0) / 2.0 : isMultiplier(id) ? 1.0 : 0.0; });
}

inline std::vector<uint8> everyNormalizedAtZero()
{
    return stateWith([](uint32) { return 0.0; });
}

struct Setting {
    const char* what;
    std::vector<uint8> state;
    bool asAutomation; // every field as a change in the first block, else as a loaded state
    double sampleRate;
    double seconds;
};

struct Played {
    int faults = 0;          // blocks the engine driven directly could not finish finite
    int blocks = 0;
    int nonFiniteBlocks = 0; // blocks whose output reached the host with inf or NaN
    int mismatches = 0;      // blocks that differ from the engine driven directly
    int firstMismatch = -1;
    std::string printed;     // what process wrote on standard error
};

// Plays noise through `plugin`, freshly opened at the setting's rate with blocks of
// `blockLength`, and through the engine driven directly, block by block.
inline Played play(Plugin& plugin, const Setting& setting, int32 blockLength)
{
    Played played;
    DirectEngine direct(setting.sampleRate, size_t(blockLength));
    StereoBlock block(blockLength);
    ParameterChanges changes;
    if (setting.asAutomation) {
        const StateFields fields(setting.state);
        for (uint32 id = 0; id < 877; ++id)
            changes.add(id, 0, isIntegerId(id) ? double(fields.integer(id)) : fields.normalized(id));
        block.data.inputParameterChanges = &changes;
    } else {
        EXPECT_EQ(loadState(plugin.component.get(), setting.state), kResultOk) << setting.what;
        direct.load(setting.state);
    }
    const int blocks = int(setting.seconds * setting.sampleRate / blockLength) + 1;
    testing::internal::CaptureStderr();
    for (int n = 0; n < blocks; ++n) {
        block.fill(uint32(n), -7.0f);
        plugin.processor->process(block.data);
        played.faults += direct.block(block) ? 1 : 0;
        ++played.blocks;
        if (!allFinite(block))
            ++played.nonFiniteBlocks;
        if (!direct.sameOutput(block)) {
            if (played.mismatches++ == 0)
                played.firstMismatch = n;
        }
        block.data.inputParameterChanges = nullptr;
    }
    played.printed = testing::internal::GetCapturedStderr();
    return played;
}

// The setting ran away in the engine, yet the host got only finite blocks, the same as
// the engine's otherwise, and nothing was printed on the audio thread.
inline void expectRecovered(const Played& played, const std::string& what)
{
    EXPECT_GE(played.faults, 1) << what << ": the setting no longer runs away";
    EXPECT_EQ(played.nonFiniteBlocks, 0) << what;
    EXPECT_EQ(played.mismatches, 0) << what << ", first at block " << played.firstMismatch;
    EXPECT_EQ(played.printed, "") << what;
}

} // namespace ModuleTesting
