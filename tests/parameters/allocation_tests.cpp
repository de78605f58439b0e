// Counts every global allocation of this test program to show what allocates and what
// is freed.
#include "parameters/stateformat.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counts every successful operator new in the whole program and is never lowered, so tests compare
// it before and after the code they watch.
std::atomic<long> allocations{0};
// Rises on each allocation and falls on each non-null delete, so a difference of zero means every
// block taken in between was given back.
std::atomic<long> live{0};
// When positive, the allocation after this many more fails.
std::atomic<long> failAfter{0};

} // namespace

// Replaces the global allocator for the whole test binary. By the standard, the default array
// forms forward here, so they are counted too. With failAfter at 1 the very next call throws
// before malloc, and a failed call changes neither counter.
void* operator new(std::size_t size)
{
    if (failAfter > 0 && --failAfter == 0)
        throw std::bad_alloc();
    // A zero-byte request becomes one byte, so each call still gets a distinct non-null block.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    ++allocations;
    ++live;
    return p;
}

// The compiler cannot see that operator new above is malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void operator delete(void* p) noexcept
{
    // Deleting null must not lower live.
    if (!p)
        return;
    --live;
    std::free(p);
}

// Sized deallocation forwards to the plain form, so it is counted the same way.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

using namespace Steinberg;
using Steinberg::Synth::GlobalParameter;

namespace {

TEST(Allocation, ValueAccessAndStateTransferAllocateNothing)
{
    GlobalParameter table;
    MemoryStream stream;
    stream.bytes().reserve(ParameterStateFormat::byteSize);
    ASSERT_EQ(ParameterStateFormat::writeState(table, &stream), kResultOk);
    stream.seek(0, IBStream::kIBSeekSet);

    // Only what follows is counted: the setters and getters on every value, a read of the stream,
    // and a second write over it.
    const long before = allocations;
    double sum = 0;
    for (const auto& v : table.value) {
        v->setFromNormalized(0.3);
        v->setFromFloat(0.2);
        v->setFromInt(1);
        sum += v->getFloat() + v->getInt() + v->getNormalized() + v->getDefaultNormalized();
    }
    EXPECT_EQ(ParameterStateFormat::readState(table, &stream), kResultOk);
    stream.seek(0, IBStream::kIBSeekSet);
    EXPECT_EQ(ParameterStateFormat::writeState(table, &stream), kResultOk);
    EXPECT_EQ(allocations - before, 0);
    // Keeps the getters' results in use.
    EXPECT_GT(sum, 0);
}

TEST(Allocation, DestroyingATableThroughItsInterfaceFreesEveryValue)
{
    // The table is deleted through its base pointer, so live returning to its start shows that
    // this path frees every block the build took, more than 877 of them.
    const long before = live;
    ParameterInterface* table = new GlobalParameter;
    EXPECT_GT(live - before, 877);
    delete table;
    EXPECT_EQ(live - before, 0);
}

TEST(Allocation, ControllerReaderFreesItsTemporaryTable)
{
    GlobalParameter table;
    MemoryStream stream;
    ASSERT_EQ(ParameterStateFormat::writeState(table, &stream), kResultOk);
    // Cuts at 0, 100 and the full size cover a read that fails at once, one that fails midway and
    // one that completes; none may leave a block behind.
    for (long cut : {0L, 100L, static_cast<long>(ParameterStateFormat::byteSize)}) {
        MemoryStream in(stream.bytes().data(), static_cast<size_t>(cut));
        const long before = live;
        ParameterStateFormat::readStateComplete(&in, [](uint32, double) {});
        EXPECT_EQ(live - before, 0) << cut;
    }
}

TEST(Allocation, TableBuiltOutOfMemoryLeavesNothingBehind)
{
    // Measures one build's allocations, so the failing points below are the first, the middle and
    // the last of a build.
    long perTable = allocations;
    { GlobalParameter counted; }
    perTable = allocations - perTable;
    ASSERT_GT(perTable, 877);
    // The first, one in the middle and the last allocation of the build fail.
    for (long n : {1L, perTable / 2, perTable}) {
        const long before = live;
        failAfter = n;
        EXPECT_THROW(GlobalParameter table, std::bad_alloc) << n;
        // The constructor attempt used up the countdown, so it is set again for
        // tryMakeGlobalParameter, which answers nullptr instead of throwing.
        failAfter = n;
        EXPECT_EQ(Synth::tryMakeGlobalParameter(), nullptr) << n;
        // Cleared in case the countdown was not reached, so gtest's own allocations succeed.
        failAfter = 0;
        EXPECT_EQ(live - before, 0) << n;
    }
}

TEST(Allocation, ControllerReaderOutOfMemoryAppliesNothing)
{
    GlobalParameter table;
    MemoryStream stream;
    ASSERT_EQ(ParameterStateFormat::writeState(table, &stream), kResultOk);
    stream.seek(0, IBStream::kIBSeekSet);
    int applied = 0;
    // The 700th allocation from here fails; the reader must answer kOutOfMemory and call the
    // callback for no value at all.
    failAfter = 700;
    EXPECT_EQ(ParameterStateFormat::readStateComplete(&stream, [&](uint32, double) { ++applied; }), kOutOfMemory);
    failAfter = 0;
    EXPECT_EQ(applied, 0);
}

} // namespace
