// The module's processor against the engine build the probe picks, driven directly.
#include "plugin/enginechoice.hpp"
#include "plugin/instructionset.hpp"
#include "tests/host/testhost.hpp"

#include <gtest/gtest.h>

using namespace TestHost;

namespace {

TEST(EngineMatch, DefaultBlocksThroughTheModuleEqualTheEngineDrivenDirectly)
{
    constexpr int32 length = 1024;
    Module module(BRIMLARK_BUNDLE_PATH);
    ASSERT_TRUE(module.ok()) << module.error();
    Ref<IPluginFactory> factory(module.callGetPluginFactory());
    HostApplication host;
    ComponentHandler handler;
    {
        Plugin plugin(factory.get(), host, handler);
        ASSERT_TRUE(plugin.open(44100.0, length)) << plugin.error();

        auto engine = Steinberg::Synth::createEngine(Steinberg::Synth::instructionSetLevel());
        ASSERT_TRUE(engine);
        engine->setup(44100.0);
        ASSERT_TRUE(engine->isReady());

        StereoBlock block(length);
        ParameterChanges changes;
        std::vector<float> left(length), right(length);
        auto compare = [&](uint32 round) {
            block.fill(round + 21, 0.0f);
            ASSERT_EQ(plugin.processor->process(block.data), kResultOk);
            // What the processor does for a first playing block, then for the later ones.
            if (round == 0)
                engine->startup();
            engine->setParameters(static_cast<float>(block.context.tempo));
            engine->process(length, block.inL.data(), block.inR.data(), left.data(), right.data());
            ASSERT_EQ(block.outL, left) << "block " << round;
            ASSERT_EQ(block.outR, right) << "block " << round;
        };
        ASSERT_NO_FATAL_FAILURE(compare(0));

        // With every feedback at zero the reverb passes its input on unchanged; with
        // feedback the wet part shows, and must match too.
        for (uint32 id = 256; id < 852; ++id) {
            changes.add(id, 0, 0.8);
            engine->param.value[id]->setFromNormalized(0.8);
        }
        block.data.inputParameterChanges = &changes;
        ASSERT_NO_FATAL_FAILURE(compare(1));
        EXPECT_NE(block.outL, block.inL);
        block.data.inputParameterChanges = nullptr;
        ASSERT_NO_FATAL_FAILURE(compare(2));
        plugin.close();
    }
    factory.reset();
    EXPECT_TRUE(module.exitModule());
}

} // namespace
