// Allocation through the module, seen by replacing the allocation functions in this
// executable. The executable exports them, so the dlopen'ed module's calls land here.
#include "tests/plugin/faultsettings.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#define VISIBLE __attribute__((visibility("default")))

// The replacements below pair malloc with free, which GCC cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
// Large requests (delay lines) fail once this many more have been granted; -1: never.
std::atomic<long> largeGrantsLeft{-1};
constexpr std::size_t largeRequest = 64 * 1024;

std::atomic<long> largeRequests{0};

bool refuse(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (size < largeRequest)
        return false;
    largeRequests.fetch_add(1, std::memory_order_relaxed);
    long left = largeGrantsLeft.load(std::memory_order_relaxed);
    if (left < 0)
        return false;
    if (left == 0)
        return true;
    largeGrantsLeft.store(left - 1, std::memory_order_relaxed);
    return false;
}

void* allocate(std::size_t size, std::size_t alignment = 0)
{
    if (refuse(size))
        return nullptr;
    if (size == 0)
        size = 1;
    if (alignment > alignof(std::max_align_t)) {
        void* p = nullptr;
        return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
    }
    return std::malloc(size);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment = 0)
{
    void* p = allocate(size, alignment);
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

VISIBLE void* operator new(std::size_t n) { return allocateOrThrow(n); }
VISIBLE void* operator new[](std::size_t n) { return allocateOrThrow(n); }
VISIBLE void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
VISIBLE void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
VISIBLE void* operator new(std::size_t n, std::align_val_t a) { return allocateOrThrow(n, std::size_t(a)); }
VISIBLE void* operator new[](std::size_t n, std::align_val_t a) { return allocateOrThrow(n, std::size_t(a)); }
VISIBLE void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(n, std::size_t(a));
}
VISIBLE void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(n, std::size_t(a));
}
VISIBLE void operator delete(void* p) noexcept { std::free(p); }
VISIBLE void operator delete[](void* p) noexcept { std::free(p); }
VISIBLE void operator delete(void* p, std::size_t) noexcept { std::free(p); }
VISIBLE void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
VISIBLE void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
VISIBLE void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
VISIBLE void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
VISIBLE void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
VISIBLE void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
VISIBLE void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
VISIBLE void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
VISIBLE void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// C allocation too, where no sanitizer owns it.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

VISIBLE void* malloc(std::size_t n)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
VISIBLE void* calloc(std::size_t n, std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
VISIBLE void* realloc(void* p, std::size_t n)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
VISIBLE void free(void* p) { __libc_free(p); }
}
#endif

namespace {

using namespace TestHost;

class AllocationTest : public ::testing::Test {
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
        largeGrantsLeft = -1;
        counting = false;
        plugin.reset();
        factory.reset();
        module.reset();
    }

    long countWhile(const std::function<void()>& call)
    {
        allocations = 0;
        counting = true;
        call();
        counting = false;
        return allocations.load();
    }

    std::unique_ptr<Module> module;
    Ref<IPluginFactory> factory;
    HostApplication host;
    ComponentHandler handler;
    std::unique_ptr<Plugin> plugin;
};

TEST_F(AllocationTest, TheModulesAllocationsAreSeenHere)
{
    Ref<IEditController> controller;
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(1, &info), kResultOk);
    EXPECT_GT(countWhile([&] { factory->createInstance(info.cid, IEditController::iid, controller.out()); }), 0);
    EXPECT_TRUE(controller);
}

TEST_F(AllocationTest, ProcessAllocatesNothing)
{
    plugin = std::make_unique<Plugin>(factory.get(), host, handler);
    ASSERT_TRUE(plugin->open(44100.0, 512)) << plugin->error();
    StereoBlock block(512);
    ParameterChanges changes;
    block.data.inputParameterChanges = &changes;
    struct Step {
        uint32 state;
        bool context;
        double bypass;
        int32 samples;
    };
    const uint32 playing = ProcessContext::kPlaying | ProcessContext::kTempoValid;
    const Step steps[] = {
        {playing, true, 0.0, 512}, {playing, true, 0.0, 100}, {0, true, 0.0, 512},  {playing, true, 1.0, 512},
        {playing, false, 0.0, 512}, {playing, true, 0.0, 0},  {playing, true, 0.0, 512},
    };
    for (const Step& step : steps) {
        changes.clear();
        for (uint32 id = 0; id < 877; id += 3)
            changes.add(id, 7, 0.3);
        changes.add(876, 9, step.bypass);
        block.fill(1, 0.0f);
        block.context.state = step.state;
        block.data.processContext = step.context ? &block.context : nullptr;
        block.data.numSamples = step.samples;
        EXPECT_EQ(countWhile([&] { plugin->processor->process(block.data); }), 0)
            << "state " << step.state << " context " << step.context << " bypass " << step.bypass << " samples "
            << step.samples;
    }
}

// Blocks whose output is not finite go silent and restart the engine, on the audio
// thread, without allocating or printing.
TEST_F(AllocationTest, ARunawayBlockAndTheRestartAllocateNothing)
{
    plugin = std::make_unique<Plugin>(factory.get(), host, handler);
    ASSERT_TRUE(plugin->open(44100.0, 512)) << plugin->error();
    StereoBlock block(512);
    ParameterChanges changes;
    const ModuleTesting::StateFields runaway(ModuleTesting::everyFeedAt(-1.0));
    for (uint32 id = 0; id < 877; ++id)
        changes.add(id, 0,
                    ModuleTesting::isIntegerId(id) ? double(runaway.integer(id)) : runaway.normalized(id));
    block.data.inputParameterChanges = &changes;
    int silentBlocks = 0;
    testing::internal::CaptureStderr();
    for (int n = 0; n < 12; ++n) {
        block.fill(uint32(n), -7.0f);
        block.data.processContext = n % 3 == 2 ? nullptr : &block.context;
        EXPECT_EQ(countWhile([&] { plugin->processor->process(block.data); }), 0) << "block " << n;
        block.data.inputParameterChanges = nullptr;
        if (block.outL == std::vector<float>(512, 0.0f) && block.outR == std::vector<float>(512, 0.0f))
            ++silentBlocks;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_GE(silentBlocks, 1) << "no block ran away";
}

// At 1e9 Hz each line would take 8 GB, 4 TB in all: more than any machine here holds, so
// not one line is asked for. (Large requests fail in this test, so the check is safe
// to run even where the engine would ask.)
TEST_F(AllocationTest, DelayMemoryBeyondTheMachineIsNotAskedFor)
{
    plugin = std::make_unique<Plugin>(factory.get(), host, handler);
    ASSERT_EQ(plugin->createComponent(), kResultOk);
    ASSERT_EQ(plugin->createController(), kResultOk);
    ASSERT_EQ(plugin->initialize(), kResultOk);
    ASSERT_EQ(plugin->stereoBuses(), kResultOk);
    ASSERT_EQ(plugin->setupProcessing(1.0e9, 256), kResultOk);
    largeGrantsLeft = 0;
    largeRequests = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(plugin->setActive(true), kOutOfMemory);
    const std::string printed = testing::internal::GetCapturedStderr();
    largeGrantsLeft = -1;
    EXPECT_EQ(largeRequests.load(), 0);
    EXPECT_NE(printed.find("memory"), std::string::npos) << printed;
}

TEST_F(AllocationTest, DelayLinesThatCannotBeHadFailTheActivationCleanly)
{
    plugin = std::make_unique<Plugin>(factory.get(), host, handler);
    ASSERT_EQ(plugin->createComponent(), kResultOk);
    ASSERT_EQ(plugin->createController(), kResultOk);
    ASSERT_EQ(plugin->initialize(), kResultOk);
    ASSERT_EQ(plugin->stereoBuses(), kResultOk);
    StereoBlock block(256);

    // The engine asks for all its delay memory in one piece: none at all.
    for (long granted : {0L}) {
        largeGrantsLeft = granted;
        testing::internal::CaptureStderr();
        EXPECT_EQ(plugin->setActive(true), kOutOfMemory) << granted;
        testing::internal::GetCapturedStderr();
        largeGrantsLeft = -1;
        block.fill(2, -7.0f);
        ASSERT_EQ(plugin->processor->process(block.data), kResultOk);
        for (size_t i = 0; i < block.outL.size(); ++i)
            ASSERT_TRUE(block.outL[i] == 0.0f && block.outR[i] == 0.0f) << granted << " sample " << i;
        plugin->setActive(false);
    }

    ASSERT_EQ(plugin->setActive(true), kResultOk);
    block.fill(3, 0.0f);
    ASSERT_EQ(plugin->processor->process(block.data), kResultOk);
    EXPECT_NE(block.outL, std::vector<float>(block.outL.size(), 0.0f));
}

} // namespace
