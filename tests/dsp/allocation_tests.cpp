// Replaces the global allocation functions of this executable to count allocations
// and to make chosen ones fail.
#include "dsp/memorylimit.hpp"
#include "tests/dsp/engines.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <utility>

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

    // The bytes of delay memory the shipped engine of this build takes at rate.
    double ringBytes(double rate) const
    {
        if (build.make == engineBuilds()[0].make)
            return double(DSPCore_AVX::delayBytes(rate));
        if (build.make == engineBuilds()[1].make)
            return double(DSPCore_AVX2::delayBytes(rate));
        return double(DSPCore_AVX512::delayBytes(rate));
    }

    EngineBuild build{};
    bool reference = false;
};

// The system's limits and mappings, with the mappings of delay memory counted and, where
// a test says so, refused; stood in for the system's while it lives.
class CountedMappings : public MemoryLimit::Source {
public:
    CountedMappings() { MemoryLimit::standIn(this); }
    ~CountedMappings() override { MemoryLimit::standIn(nullptr); }

    void* map(size_t bytes, size_t alignment) const override
    {
        ++maps;
        return refuse ? nullptr : Source::map(bytes, alignment);
    }

    mutable std::atomic<int> maps{0};
    bool refuse = false;
};

// A version 1 memory cgroup that charges this process's resident memory, as the kernel
// would, and what `others` in it take, against a limit the test sets. Each reading of
// its usage lets the others grow by `growth`.
class ResidentCgroup : public CountedMappings {
public:
    static double resident()
    {
        long size = 0;
        long pages = -1;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld %ld", &size, &pages) != 2)
                pages = -1;
            std::fclose(statm);
        }
        EXPECT_GE(pages, 0);
        return double(pages) * double(sysconf(_SC_PAGESIZE));
    }

    bool readFile(const char* path, size_t offset, char* buffer, size_t size) const override
    {
        char count[32];
        const char* text = nullptr;
        if (std::strcmp(path, "/proc/self/cgroup") == 0) {
            text = "4:memory:/host\n";
        } else if (std::strcmp(path, "/proc/self/mountinfo") == 0) {
            text = "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n";
        } else if (std::strcmp(path, "/sys/fs/cgroup/memory/host/memory.limit_in_bytes") == 0) {
            text = format(count, limit);
        } else if (std::strcmp(path, "/sys/fs/cgroup/memory/host/memory.usage_in_bytes") == 0) {
            text = format(count, resident() + others);
            others += growth;
        } else if (std::strcmp(path, "/sys/fs/cgroup/memory/host/memory.stat") == 0) {
            text = "total_inactive_file 0\n";
        } else if (std::strncmp(path, "/sys/fs/cgroup/", 15) == 0) {
            return false;
        } else {
            return Source::readFile(path, offset, buffer, size);
        }
        std::snprintf(buffer, size, "%s", offset < std::strlen(text) ? text + offset : "");
        return true;
    }

    double limit = 0.0;
    mutable double others = 0.0;
    double growth = 0.0;

private:
    static const char* format(char (&out)[32], double bytes)
    {
        std::snprintf(out, sizeof out, "%.0f\n", bytes);
        return out;
    }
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
    CountedMappings mappings;
    {
        Counting counter;
        engine->setup(4096.0);
        // The reference holds one buffer per line from the heap, the shipped engine one
        // mapping for all.
        EXPECT_EQ(counter.count(), reference ? 512 : 0);
        EXPECT_EQ(mappings.maps.load(), reference ? 0 : 1);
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
    EXPECT_EQ(mappings.maps.load(), reference ? 0 : 1) << "only the first setup maps";
}

// Whichever line's buffer (the shipped engine's mapping) cannot be had, nothing throws,
// no line keeps a buffer it does not report, process writes silence, and a later setup
// recovers.
TEST_P(Allocation, SetupWithoutMemory)
{
    const std::vector<long> grants = reference ? std::vector<long>{0, 1, 255, 511} : std::vector<long>{0};
    for (long granted : grants) {
        auto engine = make();
        engine->setup(2048.0);
        ASSERT_TRUE(engine->isReady());
        {
            CountedMappings mappings;
            mappings.refuse = true;
            Counting counter(reference ? granted : -1);
            EXPECT_NO_THROW(engine->setup(4096.0));
            EXPECT_EQ(mappings.maps.load(), reference ? 0 : 1);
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
        CountedMappings mappings;
        mappings.refuse = true;
        Counting counter(0);
        engine->setup(1.0e9);
        EXPECT_EQ(counter.count() + mappings.maps.load(), 0);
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
            CountedMappings mappings;
            Counting counter;
            engine->setup(1.0e6);
            asked = counter.count() + mappings.maps.load();
        }
        std::_Exit(asked == 0 && !engine->isReady() ? 0 : 1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Builds, Allocation, testing::Range(0, 6), buildName);

// The shipped engine's ring, a mapping of its own that goes when it is given back. (The
// reference's lines come from the heap, where freed memory stays charged, and are
// weighed once, outside the process's lock.)
class RingMemory : public Allocation {};

long mappedPages()
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages;
}

// Under an address-space limit that holds the new ring only once the old one is gone, a
// re-activation up or down in rate succeeds the first time: the ring held goes first.
TEST_P(RingMemory, ReactivationWithinTheAddressSpaceOnceTheHeldRingIsGone)
{
    const auto child = [this] {
        auto engine = make();
        engine->setup(96000.0);
        if (!engine->isReady())
            std::_Exit(3);
        const double pageSize = double(sysconf(_SC_PAGESIZE));
        const double slack = 32.0 * 1024.0 * 1024.0;
        rlimit old{};
        getrlimit(RLIMIT_AS, &old);
        const double steps[][2] = {{96000.0, 192000.0}, {192000.0, 96000.0}};
        int refused = 0;
        int bit = 1;
        for (const auto& step : steps) {
            const long pages = mappedPages();
            const double limit = double(pages) * pageSize - ringBytes(step[0]) + ringBytes(step[1]) + slack;
            const rlimit lowered{rlim_t(limit), old.rlim_max};
            if (pages == 0 || setrlimit(RLIMIT_AS, &lowered) != 0)
                std::_Exit(3);
            engine->setup(step[1]);
            refused |= engine->isReady() ? 0 : bit;
            bit *= 2;
            setrlimit(RLIMIT_AS, &old);
        }
        // 11: refused up, 12: refused down, 13: both.
        std::_Exit(refused == 0 ? 0 : 10 + refused);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

// Two hosts' engines in one memory cgroup, each ring fitting the limit alone: the second
// is refused without a request, as its ring does not fit beside the first.
TEST_P(RingMemory, DelayMemoryBeyondWhatTheCgroupLeavesIsNeverRequested)
{
    constexpr double rate = 48000.0;
    auto first = make();
    auto second = make();
    ResidentCgroup cgroup;
    cgroup.limit = ResidentCgroup::resident() + 1.5 * ringBytes(rate);
    first->setup(rate);
    EXPECT_TRUE(first->isReady());
    second->setup(rate);
    EXPECT_EQ(cgroup.maps.load(), 1);
    EXPECT_FALSE(second->isReady());
    EXPECT_TRUE(holdsNoDelayMemory(*second));
    EXPECT_TRUE(first->isReady());
}

// A re-activation weighs its ring against what is left once the held ring is given back,
// up and down in rate, and is answered at once; one that does not fit even then is refused.
TEST_P(RingMemory, TheRingHeldCountsAsFreeInTheCgroup)
{
    auto engine = make();
    ResidentCgroup cgroup;
    const double slack = 0.25 * ringBytes(48000.0);
    cgroup.limit = ResidentCgroup::resident() + ringBytes(48000.0) + slack;
    engine->setup(48000.0);
    ASSERT_TRUE(engine->isReady());
    const double steps[][2] = {{48000.0, 96000.0}, {96000.0, 48000.0}};
    for (const auto& step : steps) {
        cgroup.limit = ResidentCgroup::resident() - ringBytes(step[0]) + ringBytes(step[1]) + slack;
        engine->setup(step[1]);
        EXPECT_TRUE(engine->isReady()) << step[0] << " to " << step[1];
    }
    cgroup.limit = ResidentCgroup::resident() - ringBytes(48000.0) + ringBytes(96000.0) - slack;
    const int maps = cgroup.maps.load();
    engine->setup(96000.0);
    EXPECT_EQ(cgroup.maps.load(), maps);
    EXPECT_FALSE(engine->isReady());
}

// Hosts activate a whole session at once, each instance on a thread of its own. One setup
// at a time weighs, maps and clears, so that exactly those that fit become ready and the
// memory charged never passes the limit.
TEST_P(RingMemory, ActivationsAtTheSameMomentInOneCgroup)
{
    constexpr double rate = 48000.0;
    const double ring = ringBytes(rate);
    for (const auto& [count, fitting] : {std::pair{2, 1}, std::pair{4, 2}}) {
        std::vector<std::unique_ptr<DSPInterface>> engines;
        for (int i = 0; i < count; ++i)
            engines.push_back(make());
        ResidentCgroup cgroup;
        cgroup.limit = ResidentCgroup::resident() + fitting * (ring + MemoryLimit::overheadBytes(ring)) + 0.5 * ring;
        std::atomic<int> waiting{count};
        std::vector<std::thread> threads;
        for (auto& engine : engines)
            threads.emplace_back([&waiting, engine = engine.get()] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0)
                    std::this_thread::yield();
                engine->setup(rate);
            });
        for (auto& thread : threads)
            thread.join();
        int ready = 0;
        for (auto& engine : engines) {
            ready += engine->isReady();
            EXPECT_TRUE(engine->isReady() || holdsNoDelayMemory(*engine));
        }
        EXPECT_EQ(ready, fitting) << count << " at once";
        EXPECT_LE(ResidentCgroup::resident(), cgroup.limit) << count << " at once";
    }
}

// Another process taking memory while the ring is cleared: the clearing is weighed
// again as it goes, stops short of the limit and gives the ring back.
TEST_P(RingMemory, MemoryTakenDuringTheClearingRefusesAndGivesTheRingBack)
{
    constexpr double rate = 96000.0;
    const double ring = ringBytes(rate);
    auto engine = make();
    ResidentCgroup cgroup;
    const double before = ResidentCgroup::resident();
    cgroup.limit = before + ring + MemoryLimit::overheadBytes(ring) + 0.25 * ring;
    cgroup.growth = 0.3 * ring;
    engine->setup(rate);
    EXPECT_FALSE(engine->isReady());
    EXPECT_TRUE(holdsNoDelayMemory(*engine));
    EXPECT_EQ(cgroup.maps.load(), 1);
    EXPECT_LT(ResidentCgroup::resident(), before + 0.1 * ring) << "the ring was given back";
}

// A limit that holds the ring but not its page tables and a little headroom for the
// kernel is refused without a request, as clearing would get the host killed; with them
// the ring fits.
TEST_P(RingMemory, TheRingsPageTablesAreWeighedWithIt)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow of the ring, an eighth of it, is charged with it";
#endif
    constexpr double rate = 192000.0;
    const double ring = ringBytes(rate);
    const double margin = MemoryLimit::overheadBytes(ring);
    for (const auto& [above, fits] : {std::pair{0.5 * margin, false}, std::pair{margin + 1024.0 * 1024.0, true}}) {
        auto engine = make();
        ResidentCgroup cgroup;
        cgroup.limit = ResidentCgroup::resident() + ring + above;
        engine->setup(rate);
        EXPECT_EQ(engine->isReady(), fits) << above << " bytes above the ring";
        EXPECT_EQ(cgroup.maps.load(), fits ? 1 : 0);
    }
}

// Engines that came and went leave the heap full of freed room, where a ring from the
// heap would go and then stay charged once given back. A re-activation that counts the
// ring held as free stays inside the limit, and is not refused where the new ring fits.
TEST_P(RingMemory, AReactivationAfterManyEnginesStaysInsideTheCgroup)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow of the ring, an eighth of it, is charged with it";
#endif
    std::vector<std::unique_ptr<DSPInterface>> kept;
    for (int i = 0; i < 4; ++i) {
        auto churn = build.makeReference();
        churn->setup(96000.0);
        kept.push_back(make());
        churn.reset();
        auto brief = make();
        brief->setup(44100.0 + 100.0 * i);
    }
    auto engine = make();
    ResidentCgroup cgroup;
    const double slack = 0.25 * ringBytes(48000.0);
    cgroup.limit = ResidentCgroup::resident() + ringBytes(48000.0) + slack;
    engine->setup(48000.0);
    ASSERT_TRUE(engine->isReady());
    const double steps[][2] = {{48000.0, 96000.0}, {96000.0, 48000.0}, {48000.0, 192000.0}};
    for (const auto& step : steps) {
        cgroup.limit = ResidentCgroup::resident() - ringBytes(step[0]) + ringBytes(step[1]) + slack;
        engine->setup(step[1]);
        EXPECT_TRUE(engine->isReady()) << step[0] << " to " << step[1];
        EXPECT_LE(ResidentCgroup::resident(), cgroup.limit) << step[0] << " to " << step[1];
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, RingMemory, testing::Values(0, 2, 4), buildName);

} // namespace
