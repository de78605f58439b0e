// The host's main thread saving and loading state while its audio thread processes.
#include "tests/host/testhost.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace TestHost;

namespace {

// Each audio block sends one change for every seventh id, starting at the block number modulo 7.
// Seven blocks in a row therefore touch all 877 ids. The transport is played and stopped by turns
// while the main thread saves and loads the state.
TEST(Concurrency, StateCallsDuringProcessingStayWhole)
{
    Module module(BRIMLARK_BUNDLE_PATH);
    ASSERT_TRUE(module.ok()) << module.error();
    Ref<IPluginFactory> factory(module.callGetPluginFactory());
    HostApplication host;
    ComponentHandler handler;
    Plugin plugin(factory.get(), host, handler);
    ASSERT_TRUE(plugin.open(44100.0, 128)) << plugin.error();

    // The defaults are taken before the audio thread starts. Every later save is measured against
    // a state that no block has yet changed.
    const std::vector<uint8> defaults = saveState(plugin.component.get());
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        StereoBlock block(128);
        ParameterChanges changes;
        block.data.inputParameterChanges = &changes;
        for (uint32 n = 0; !stop.load(); ++n) {
            changes.clear();
            // In block n = 9, ids 2, 9, 16 … 870 are all set to (9 % 10) / 10 = 0.9.
            for (uint32 id = n % 7; id < 877; id += 7)
                changes.add(id, 0, (n % 10) / 10.0);
            // The transport is stopped for blocks 0–49, playing for blocks 50–99, and so on.
            block.context.state = (n / 50) % 2 ? uint32(ProcessContext::kPlaying) : 0u;
            block.fill(n, 0.0f);
            plugin.processor->process(block.data);
            blocks.fetch_add(1);
        }
    });

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    long rounds = 0;
    bool whole = true;
    // The loop runs for at least three seconds and at least ten rounds, so a slow machine still
    // does ten save/load pairs.
    while (std::chrono::steady_clock::now() < end || rounds < 10) {
        tresult result = kResultFalse;
        const std::vector<uint8> saved = saveState(plugin.component.get(), &result);
        // Only the size is compared here, because the values change under automation. `whole`
        // stays false once any round fails.
        whole = whole && result == kResultOk && saved.size() == defaults.size();
        // Odd rounds load back what was just saved; even rounds load the defaults.
        whole = whole && loadState(plugin.component.get(), rounds % 2 ? saved : defaults) == kResultOk;
        ++rounds;
    }
    // The stop flag must be set before join, or the audio loop would never end.
    stop = true;
    audio.join();
    EXPECT_TRUE(whole);
    EXPECT_GT(blocks.load(), 0);

    // Once the audio thread is gone the state is exactly what was loaded last.
    ASSERT_EQ(loadState(plugin.component.get(), defaults), kResultOk);
    EXPECT_EQ(saveState(plugin.component.get()), defaults);
    plugin.close();
    factory.reset();
    EXPECT_TRUE(module.exitModule());
}

} // namespace
