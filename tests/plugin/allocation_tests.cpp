// Allocation through the module, seen by replacing the allocation functions in this
// executable. The executable exports them, so the dlopen'ed module's calls land here.
#include "tests/plugin/faultsettings.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

// Default visibility keeps these replacements in the executable's dynamic symbol table even when
// the build hides symbols by default.
#define VISIBLE __attribute__((visibility("default")))

// The replacements below pair malloc with free, which GCC cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Only allocations made while counting is true are counted. The counters are shared with any
// thread the module runs, hence the atomics. Relaxed order is used because only the total is read
// after the call returns.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size, std::size_t alignment = 0)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which allocateOrThrow would take as failure. Asking for one byte
    // instead gives each zero-size new a distinct non-null pointer.
    if (size == 0)
        size = 1;
    // Alignments beyond what malloc guarantees go to posix_memalign, whose memory free also
    // releases, so every delete below can use free.
    if (alignment > alignof(std::max_align_t)) {
        void* p = nullptr;
        return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
    }
    return std::malloc(size);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment = 0)
{
    void* p = allocate(size, alignment);
    // The throwing forms of operator new report exhaustion as std::bad_alloc, while the nothrow
    // forms return allocate's null directly.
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
// Every form of delete ends in free, ignoring size and alignment, since all memory here comes from
// malloc or posix_memalign.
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
// These are glibc's internal entry points, so the replacements below reach the real allocator
// without calling themselves.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

// C allocations are counted like operator new; free is not counted.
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
        // Loads the plugin bundle named at build time and fetches its factory. An ASSERT failing
        // in SetUp stops the test before its body runs.
        module = std::make_unique<Module>(BRIMLARK_BUNDLE_PATH);
        ASSERT_TRUE(module->ok()) << module->error();
        factory = Ref<IPluginFactory>(module->callGetPluginFactory());
        ASSERT_TRUE(factory);
    }
    void TearDown() override
    {
        // Counting stops first. The objects are then released in dependency order: the plugin,
        // then the factory, then the module whose code they run.
        counting = false;
        plugin.reset();
        factory.reset();
        module.reset();
    }

    // Returns the number of allocations made, on any thread, while call runs. The count is reset
    // on each call, so results from separate calls do not add up.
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
    // Class index 1 is requested as an edit controller, and creating it must allocate at least
    // once. This shows the module's allocations reach these counters, which gives the zero counts
    // in the other tests their meaning.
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
    // The steps vary the transport state and also cover a missing process context, bypass on, a
    // partial block of 100 samples and an empty block of 0.
    const uint32 playing = ProcessContext::kPlaying | ProcessContext::kTempoValid;
    const Step steps[] = {
        {playing, true, 0.0, 512}, {playing, true, 0.0, 100}, {0, true, 0.0, 512},  {playing, true, 1.0, 512},
        {playing, false, 0.0, 512}, {playing, true, 0.0, 0},  {playing, true, 0.0, 512},
    };
    for (const Step& step : steps) {
        changes.clear();
        // Every third parameter moves at sample offset 7 and bypass at offset 9, so each block
        // also carries parameter changes.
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
    // Sets every feed to -1.0 so that blocks run away and output values that are not finite. Ids
    // that take integers get the raw integer; the rest get the normalized value.
    const ModuleTesting::StateFields runaway(ModuleTesting::everyFeedAt(-1.0));
    for (uint32 id = 0; id < 877; ++id)
        changes.add(id, 0,
                    ModuleTesting::isIntegerId(id) ? double(runaway.integer(id)) : runaway.normalized(id));
    block.data.inputParameterChanges = &changes;
    int silentBlocks = 0;
    // Captures stderr across all blocks to check that nothing is printed on the audio path.
    testing::internal::CaptureStderr();
    for (int n = 0; n < 12; ++n) {
        block.fill(uint32(n), -7.0f);
        // Every third block runs without a process context.
        block.data.processContext = n % 3 == 2 ? nullptr : &block.context;
        EXPECT_EQ(countWhile([&] { plugin->processor->process(block.data); }), 0) << "block " << n;
        // The runaway parameters go with the first block only; later blocks carry no changes.
        block.data.inputParameterChanges = nullptr;
        // A block whose two outputs are all zeros counts as silenced.
        if (block.outL == std::vector<float>(512, 0.0f) && block.outR == std::vector<float>(512, 0.0f))
            ++silentBlocks;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_GE(silentBlocks, 1) << "no block ran away";
}

// Delay memory the process cannot take fails the activation cleanly: kOutOfMemory, a
// message, silence, and once the memory is there again the instance plays. Here the
// address-space limit takes it away, in a child that alone carries the limit.
TEST_F(AllocationTest, DelayLinesThatCannotBeHadFailTheActivationCleanly)
{
    // Runs inside the death test's child process, so neither the lowered limit nor the replaced
    // plugin reaches the test process.
    const auto child = [this] {
        plugin = std::make_unique<Plugin>(factory.get(), host, handler);
        if (plugin->createComponent() != kResultOk || plugin->createController() != kResultOk
            || plugin->initialize() != kResultOk || plugin->stereoBuses() != kResultOk
            || plugin->setupProcessing(192000.0, 256) != kResultOk)
            std::_Exit(3);
        StereoBlock block(256);
        long pages = 0;
        // The first field of /proc/self/statm is the process's total size in pages; pages stays 0
        // if it cannot be read.
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        // The ring at 192 kHz takes 375 MiB.
        rlimit old{};
        getrlimit(RLIMIT_AS, &old);
        // Sets a soft limit of the current size plus 64 MiB. The hard limit is kept so that the
        // old soft limit can be restored below.
        const rlimit lowered{rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20), old.rlim_max};
        if (pages == 0 || setrlimit(RLIMIT_AS, &lowered) != 0)
            std::_Exit(3);
        // With the limit in place, activation must report kOutOfMemory, and processing must still
        // succeed with silent output.
        if (plugin->setActive(true) != kOutOfMemory)
            std::_Exit(4);
        block.fill(2, -7.0f);
        if (plugin->processor->process(block.data) != kResultOk
            || block.outL != std::vector<float>(block.outL.size(), 0.0f)
            || block.outR != std::vector<float>(block.outR.size(), 0.0f))
            std::_Exit(5);
        // Deactivates, restores the address-space limit and activates again. This time activation
        // must succeed and a block must produce output that is not silent.
        plugin->setActive(false);
        setrlimit(RLIMIT_AS, &old);
        if (plugin->setActive(true) != kResultOk)
            std::_Exit(6);
        block.fill(3, 0.0f);
        if (plugin->processor->process(block.data) != kResultOk
            || block.outL == std::vector<float>(block.outL.size(), 0.0f))
            std::_Exit(7);
        std::_Exit(0);
    };
    // Passes only if the child exits with code 0 and its stderr matches "not enough memory".
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "not enough memory");
}

} // namespace
