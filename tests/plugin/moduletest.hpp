// The module loaded from its bundle, spoken to only through the exported functions and
// the binary interfaces, with what several suites need around it.
#pragma once

#include "tests/host/patch.hpp"
#include "tests/host/testhost.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ModuleTesting {

using namespace TestHost;

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = std::make_unique<Module>(BRIMLARK_BUNDLE_PATH);
        ASSERT_TRUE(module->ok()) << module->error();
        factory = Ref<IPluginFactory>(module->callGetPluginFactory());
        ASSERT_TRUE(factory);
    }

    void TearDown() override
    {
        plugins.clear();
        plugin.reset();
        factory.reset();
        if (module) {
            EXPECT_TRUE(module->exitModule());
        }
        module.reset();
        // The plug-in gave back every reference it took on the host's objects.
        EXPECT_EQ(host.refs(), 1u);
        EXPECT_EQ(handler.refs(), 1u);
    }

    void open(double sampleRate = 44100.0, int32 maxBlock = blockSize)
    {
        plugin = std::make_unique<Plugin>(factory.get(), host, handler);
        ASSERT_TRUE(plugin->open(sampleRate, maxBlock)) << plugin->error();
    }

    // A further instance, kept until the test ends.
    Plugin& another(double sampleRate, int32 maxBlock = blockSize)
    {
        plugins.push_back(std::make_unique<Plugin>(factory.get(), host, handler));
        EXPECT_TRUE(plugins.back()->open(sampleRate, maxBlock)) << plugins.back()->error();
        return *plugins.back();
    }

    // A further instance that gets `state` before its first activation, as when a host
    // opens a project; kept until the test ends.
    Plugin& anotherWith(const std::vector<uint8>& state, double sampleRate, int32 maxBlock = blockSize)
    {
        plugins.push_back(std::make_unique<Plugin>(factory.get(), host, handler));
        Plugin& p = *plugins.back();
        EXPECT_TRUE(p.createComponent() == kResultOk && p.createController() == kResultOk
                    && p.initialize() == kResultOk && p.connect() == kResultOk && p.setHandler() == kResultOk)
            << p.error();
        EXPECT_EQ(loadState(p.component.get(), state), kResultOk);
        EXPECT_TRUE(p.syncControllerState() == kResultOk && p.stereoBuses() == kResultOk
                    && p.setupProcessing(sampleRate, maxBlock) == kResultOk && p.setActive(true) == kResultOk)
            << p.error();
        return p;
    }

    // Runs one block whose outputs are filled with `fill` first.
    void run(StereoBlock& block, float fill = -7.0f, uint32 seed = 1)
    {
        block.fill(seed, fill);
        ASSERT_EQ(plugin->processor->process(block.data), kResultOk);
    }

    static bool untouched(const StereoBlock& block, float fill = -7.0f)
    {
        for (size_t i = 0; i < block.outL.size(); ++i)
            if (block.outL[i] != fill || block.outR[i] != fill)
                return false;
        return true;
    }

    static constexpr int32 blockSize = 256;

    std::unique_ptr<Module> module;
    Ref<IPluginFactory> factory;
    HostApplication host;
    ComponentHandler handler;
    std::unique_ptr<Plugin> plugin;
    std::vector<std::unique_ptr<Plugin>> plugins;
};

} // namespace ModuleTesting
