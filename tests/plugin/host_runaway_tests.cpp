// Long runs through the bundle: settings that take seconds to run away, and random full
// states one after another, as a user browsing presets loads them.
#include "tests/plugin/faultsettings.hpp"

#include <random>

using namespace ModuleTesting;

namespace {

constexpr int32 longBlock = 512;

class RunawayTest : public ModuleTest {};

// About 111000 samples until the first inf at any rate from 22 kHz up.
TEST_F(RunawayTest, EveryNormalizedValueAtZero)
{
    for (bool asAutomation : {false, true}) {
        const Setting setting{asAutomation ? "as automation" : "as a state", everyNormalizedAtZero(), asAutomation,
                              48000.0, 2.6};
        open(setting.sampleRate, longBlock);
        expectRecovered(play(*plugin, setting, longBlock), setting.what);
        plugin.reset();
    }
}

std::vector<uint8> randomState(std::mt19937& rng)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    StateFields fields;
    for (uint32 id = 0; id < 877; ++id) {
        if (id == 870)
            fields.setInteger(id, uint32(rng() % 16777216u));
        else if (id == 876)
            fields.setInteger(id, 0);
        else if (isIntegerId(id))
            fields.setInteger(id, rng() % 2u);
        else
            fields.setNormalized(id, unit(rng));
    }
    return fields.bytes;
}

// Each state plays for half a second of noise at 8 kHz, right after the one before.
TEST_F(RunawayTest, RandomFullStatesGiveFiniteOutputAlways)
{
    constexpr int states = 300;
    constexpr double rate = 8000.0;
    open(rate, longBlock);
    DirectEngine direct(rate, longBlock);
    std::mt19937 rng(20240611);
    StereoBlock block(longBlock);
    int faults = 0;
    testing::internal::CaptureStderr();
    for (int s = 0; s < states; ++s) {
        const std::vector<uint8> state = randomState(rng);
        ASSERT_EQ(loadState(plugin->component.get(), state), kResultOk);
        direct.load(state);
        for (int n = 0; n < 8; ++n) {
            block.fill(uint32(s * 8 + n), -7.0f);
            ASSERT_EQ(plugin->processor->process(block.data), kResultOk);
            faults += direct.block(block) ? 1 : 0;
            ASSERT_TRUE(allFinite(block)) << "state " << s << ", block " << n;
            ASSERT_TRUE(direct.sameOutput(block)) << "state " << s << ", block " << n;
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    RecordProperty("faults", faults);
}

} // namespace
