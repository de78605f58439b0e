// The module loaded from its bundle, spoken to only through the exported functions and
// the binary interfaces, with what several suites need around it.
#pragma once

#include "tests/host/testhost.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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
