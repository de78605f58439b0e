// Replaces the global allocation functions of this executable to count allocations
// and to make chosen ones fail.
#include "tests/dsp/engines.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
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
void* operator new(std::size_t size, std::align_val_t align)
{
    if (counting.load()) {
        const long n = allocations.fetch_add(1);
        const long limit = failAfter.load();
        if (limit >= 0 && n >= limit)
            throw std::bad_alloc();
    }
    if (void* p = std::aligned_alloc(size_t(align), (size + size_t(align) - 1) / size_t(align) * size_t(align)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return operator new(size, align, std::nothrow);
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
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

// Each build's shipped engine (even parameters) and its reference (odd).
class Allocation : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        build = engineBuilds()[size_t(GetParam() / 2)];
        reference = GetParam() % 2 == 1;
        if (!build.supported)
            GTEST_SKIP() << build.name << " is not supported by this processor";
    }
    std::unique_ptr<DSPInterface> make() const { return reference ? build.makeReference() : build.make(); }

    // Whether the engine holds no delay memory at all.
    bool holdsNoDelayMemory(DSPInterface& engine) const
    {
        if (!reference) {
            size_t bytes = 1;
            if (auto* a = dynamic_cast<DSPCore_AVX*>(&engine))
                bytes = a->delayBytesInUse() + (a->ring != nullptr);
            else if (auto* b = dynamic_cast<DSPCore_AVX2*>(&engine))
                bytes = b->delayBytesInUse() + (b->ring != nullptr);
            else if (auto* c = dynamic_cast<DSPCore_AVX512*>(&engine))
                bytes = c->delayBytesInUse() + (c->ring != nullptr);
            return bytes == 0;
        }
        bool none = true;
        withCore(engine, [&](auto& c) {
            for (auto& l4 : c.lattice)
                for (auto& l3 : l4.sub)
                    for (auto& l2 : l3.sub)
                        for (auto& l1 : l2.sub)
                            for (auto& section : l1.allpass)
                                none = none && section.delay.size == 0 && section.delay.buf == nullptr;
        });
        return none;
    }

    EngineBuild build{};
    bool reference = false;
};

std::string buildName(const testing::TestParamInfo<int>& info)
{
    return std::string(engineBuilds()[size_t(info.param / 2)].name) + (info.param % 2 ? "_reference" : "");
}

TEST_P(Allocation, OnlySetupAllocates)
{
    auto engine = make();
    randomizeParameters(*engine, 3);
    std::vector<float> in = noise(512, 5), out0(512), out1(512);
    {
        Counting counter;
        engine->setup(4096.0);
        // The reference holds one buffer per line, the shipped engine one for all.
        EXPECT_EQ(counter.count(), reference ? 512 : 1);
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
    const std::vector<long> grants = reference ? std::vector<long>{0, 1, 255, 511} : std::vector<long>{0};
    for (long granted : grants) {
        auto engine = make();
        engine->setup(2048.0);
        ASSERT_TRUE(engine->isReady());
        {
            Counting counter(granted);
            EXPECT_NO_THROW(engine->setup(4096.0));
        }
        EXPECT_FALSE(engine->isReady()) << granted;
        EXPECT_TRUE(holdsNoDelayMemory(*engine)) << granted;
        std::vector<float> in(64, 1.0f), out(64, 2.0f);
        engine->setParameters(0.0f);
        engine->process(in.size(), in.data(), in.data(), out.data(), out.data());
        EXPECT_EQ(out, std::vector<float>(64, 0.0f));

        auto fresh = make();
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
    auto engine = make();
    engine->setup(2048.0);
    ASSERT_TRUE(engine->isReady());
    {
        // Every request fails here, so a line asked for costs nothing but the count.
        Counting counter(0);
        engine->setup(1.0e9);
        EXPECT_EQ(counter.count(), 0);
    }
    EXPECT_FALSE(engine->isReady());
    EXPECT_TRUE(holdsNoDelayMemory(*engine));
    engine->setup(2048.0);
    EXPECT_TRUE(engine->isReady());
}

// Under an address-space limit (a sandboxed host, ulimit -v) the engine weighs its
// request against what the limit leaves and asks for nothing beyond it. Run in a child,
// which alone carries the limit.
TEST_P(Allocation, DelayMemoryBeyondTheAddressSpaceLeftIsNeverRequested)
{
    const auto child = [this] {
        auto engine = make();
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        // A gigabyte beyond what is mapped now; the engine wants two at 1 MHz.
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
        rlimit old{};
        getrlimit(RLIMIT_AS, &old);
        const rlimit lowered{limit, old.rlim_max};
        if (pages == 0 || setrlimit(RLIMIT_AS, &lowered) != 0)
            std::_Exit(3);
        long asked = 0;
        {
            Counting counter;
            engine->setup(1.0e6);
            asked = counter.count();
        }
        std::_Exit(asked == 0 && !engine->isReady() ? 0 : 1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Builds, Allocation, testing::Range(0, 6), buildName);

} // namespace
