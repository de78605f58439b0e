// Replaces the global allocation functions of this executable to count allocations
// and to make chosen ones fail.
#include "tests/dsp/engines.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

using namespace EngineTesting;

// The replacements below pair malloc with free, which GCC cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
// Allocations still allowed to succeed while counting; negative: no limit.
std::atomic<long> failAfter{-1};

void* allocate(std::size_t size) noexcept
{
    if (counting.load()) {
        const long n = allocations.fetch_add(1);
        const long limit = failAfter.load();
        if (limit >= 0 && n >= limit)
            return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

struct Counting {
    explicit Counting(long limit = -1)
    {
        allocations = 0;
        failAfter = limit;
        counting = true;
    }
    ~Counting()
    {
        counting = false;
        failAfter = -1;
    }
    long count() const { return allocations.load(); }
};

class Allocation : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        build = engineBuilds()[size_t(GetParam())];
        if (!build.supported)
            GTEST_SKIP() << build.name << " is not supported by this processor";
    }
    EngineBuild build{};
};

std::string buildName(const testing::TestParamInfo<int>& info)
{
    return engineBuilds()[size_t(info.param)].name;
}

TEST_P(Allocation, OnlySetupAllocates)
{
    auto engine = build.make();
    randomizeParameters(*engine, 3);
    std::vector<float> in = noise(512, 5), out0(512), out1(512);
    {
        Counting counter;
        engine->setup(4096.0);
        EXPECT_EQ(counter.count(), 512) << "one buffer per line";
    }
    {
        Counting counter;
        engine->startup();
        engine->setParameters(120.0f);
        engine->process(in.size(), in.data(), in.data(), out0.data(), out1.data());
        engine->setParameters(120.0f);
        engine->process(in.size(), in.data(), in.data(), out0.data(), out1.data());
        engine->reset();
        EXPECT_EQ(counter.count(), 0);
    }
    {
        Counting counter;
        engine->setup(4096.0);
        EXPECT_EQ(counter.count(), 0) << "the same rate keeps the buffers";
    }
}

// Whichever line's buffer cannot be had, nothing throws, no line keeps a buffer it
// does not report, process writes silence, and a later setup recovers.
TEST_P(Allocation, SetupWithoutMemory)
{
    for (long granted : {0L, 1L, 255L, 511L}) {
        auto engine = build.make();
        engine->setup(2048.0);
        ASSERT_TRUE(engine->isReady());
        {
            Counting counter(granted);
            EXPECT_NO_THROW(engine->setup(4096.0));
        }
        EXPECT_FALSE(engine->isReady()) << granted;
        withCore(*engine, [&](auto& c) {
            for (auto& l4 : c.lattice)
                for (auto& l3 : l4.sub)
                    for (auto& l2 : l3.sub)
                        for (auto& l1 : l2.sub)
                            for (auto& section : l1.allpass) {
                                ASSERT_EQ(section.delay.size, 0) << granted;
                                ASSERT_EQ(section.delay.buf, nullptr) << granted;
                            }
        });
        std::vector<float> in(64, 1.0f), out(64, 2.0f);
        engine->setParameters(0.0f);
        engine->process(in.size(), in.data(), in.data(), out.data(), out.data());
        EXPECT_EQ(out, std::vector<float>(64, 0.0f));

        auto fresh = build.make();
        for (auto* e : {engine.get(), fresh.get()}) {
            randomizeParameters(*e, 7);
            e->setup(4096.0);
        }
        EXPECT_TRUE(engine->isReady());
        const Stereo music = noiseInput(2048, 9);
        EXPECT_TRUE(run(*engine, music, 256) == run(*fresh, music, 256)) << granted;
    }
}

// Lines longer than the machine's memory are never asked for: the kernel would grant
// them untouched, and clearing them would take the host down. A line that fits its
// positions but not the memory (1e9 Hz: 8 GB a line) is refused with the rest, and the
// lines of the earlier setup are given back.
TEST_P(Allocation, DelayMemoryBeyondThePhysicalIsNeverRequested)
{
    auto engine = build.make();
    engine->setup(2048.0);
    ASSERT_TRUE(engine->isReady());
    {
        // Every request fails here, so a line asked for costs nothing but the count.
        Counting counter(0);
        engine->setup(1.0e9);
        EXPECT_EQ(counter.count(), 0);
    }
    EXPECT_FALSE(engine->isReady());
    withCore(*engine, [](auto& c) { EXPECT_EQ(c.lattice[0].sub[0].sub[0].sub[0].allpass[0].delay.buf, nullptr); });
    engine->setup(2048.0);
    EXPECT_TRUE(engine->isReady());
}

INSTANTIATE_TEST_SUITE_P(Builds, Allocation, testing::Values(0, 1, 2), buildName);

} // namespace
