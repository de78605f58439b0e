/*
 * Checks the parameter table's byte format: 864 doubles, seven 4-byte integers, five doubles and
 * one final integer, in id order. writeState serializes a table. readState, the processor's
 * reader, sets each whole field it receives and answers kResultFalse when the stream ends early.
 * readStateComplete, the controller's reader, hands id and normalized value to a callback only
 * once the whole state has arrived. The tests compare bytes against computed offsets, cut,
 * lengthen and corrupt streams, and limit the writer's room to see where each side stops.
 */
#include "parameters/stateformat.hpp"
#include "tests/parameters/test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace Steinberg;
using Steinberg::Synth::GlobalParameter;
using TestSupport::doubleAt;
using TestSupport::uint32At;

namespace {

// 869 eight-byte doubles and eight 4-byte integers make 6984 bytes.
constexpr size_t stateSize = 869 * 8 + 8 * 4;
static_assert(ParameterStateFormat::byteSize == stateSize);

bool isInteger(uint32 id) { return (id >= 864 && id <= 870) || id == 876; }

// Field offsets as the format lays them out.
size_t offsetOf(uint32 id)
{
    // Worked offsets: id 865 sits at 6912 + 4 = 6916, id 871 follows the seven integers at 6940,
    // and id 876 sits at 6980 and ends at 6984.
    if (id < 864)
        return 8 * id;
    if (id <= 870)
        return 8 * 864 + 4 * (id - 864);
    if (id <= 875)
        return 8 * 864 + 4 * 7 + 8 * (id - 871);
    return 8 * 864 + 4 * 7 + 8 * 5;
}

std::vector<uint8> stateOf(const GlobalParameter& table)
{
    MemoryStream stream;
    EXPECT_EQ(ParameterStateFormat::writeState(table, &stream), kResultOk);
    return stream.bytes();
}

// Every value away from its default: floats random, switches on, seed random.
void scramble(GlobalParameter& table, unsigned seed)
{
    // A fixed seed makes each scramble the same on every run.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (uint32 id = 0; id < parameterCount; ++id) {
        // `::seed` is the parameter id, hidden by the argument of the same name. Seeds run from 1
        // to 16777215, so they are never the 0 that the default bytes hold.
        if (id == ::seed)
            table.value[id]->setFromInt(1 + rng() % 16777215);
        else if (isInteger(id))
            table.value[id]->setFromInt(1);
        else
            table.value[id]->setFromNormalized(unit(rng));
    }
}

void expectSame(const GlobalParameter& a, const GlobalParameter& b, uint32 from, uint32 to)
{
    for (uint32 id = from; id < to; ++id) {
        // Integers must match exactly; doubles must match within 1e-12 in normalized form.
        if (isInteger(id))
            EXPECT_EQ(a.value[id]->getInt(), b.value[id]->getInt()) << "id " << id;
        else
            EXPECT_NEAR(a.value[id]->getNormalized(), b.value[id]->getNormalized(), 1e-12) << "id " << id;
    }
}

TEST(StateFormat, DefaultTableBytes)
{
    const GlobalParameter table;
    const std::vector<uint8> bytes = stateOf(table);
    ASSERT_EQ(bytes.size(), stateSize);
    const std::vector<uint8> half = {0, 0, 0, 0, 0, 0, 0xE0, 0x3F};
    // Ids 0 to 255 take 8 bytes each, so id 256 starts at byte 2048. The seven integers after the
    // 864 doubles are all zero by default, and stereoCross holds the same bytes as innerFeed0.
    EXPECT_EQ(std::vector<uint8>(bytes.begin() + 8 * 256, bytes.begin() + 8 * 257), half) << "innerFeed0";
    EXPECT_EQ(std::vector<uint8>(bytes.begin() + 8 * 864, bytes.begin() + 8 * 864 + 28), std::vector<uint8>(28, 0));
    EXPECT_EQ(std::vector<uint8>(bytes.begin() + 8 * 864 + 28, bytes.begin() + 8 * 864 + 36), half) << "stereoCross";
    EXPECT_EQ(std::vector<uint8>(bytes.end() - 4, bytes.end()), std::vector<uint8>(4, 0)) << "bypass";
    // Normalized, not the plain 0.1 seconds.
    EXPECT_NEAR(doubleAt(bytes, 0), std::pow(0.1, 1 / std::log2(20.0)), 1e-15);
}

TEST(StateFormat, EveryFieldSitsAtItsOffset)
{
    GlobalParameter table;
    scramble(table, 1);
    const std::vector<uint8> bytes = stateOf(table);
    ASSERT_EQ(bytes.size(), stateSize);
    // Doubles are compared exactly, so the writer must store getNormalized bit for bit.
    for (uint32 id = 0; id < parameterCount; ++id) {
        const ValueInterface& v = *table.value[id];
        if (isInteger(id))
            EXPECT_EQ(uint32At(bytes, offsetOf(id)), v.getInt()) << "id " << id;
        else
            EXPECT_EQ(doubleAt(bytes, offsetOf(id)), v.getNormalized()) << "id " << id;
    }
}

TEST(StateFormat, RoundTripReproducesTheTable)
{
    GlobalParameter source;
    scramble(source, 2);
    const std::vector<uint8> bytes = stateOf(source);
    MemoryStream stream(bytes.data(), bytes.size());
    GlobalParameter target;
    ASSERT_EQ(ParameterStateFormat::readState(target, &stream), kResultOk);
    expectSame(source, target, 0, parameterCount);
    // Writing again gives the same bytes, also for values a log scale cannot convert
    // back exactly, so a host that compares states sees no change after a load.
    EXPECT_EQ(stateOf(target), bytes);
}

// A stream cut at `length` bytes: the processor's reader takes the fields that fit
// whole and leaves the rest as they were.
class ShortStream : public testing::TestWithParam<size_t> {};

TEST_P(ShortStream, ProcessorReaderKeepsWhatArrived)
{
    const size_t length = GetParam();
    GlobalParameter source;
    scramble(source, 3);
    std::vector<uint8> bytes = stateOf(source);
    bytes.resize(length);
    uint32 complete = 0;
    // Counts the leading fields that fit whole. A cut at 8·300+5 keeps ids 0 to 299 and part of
    // 300. A cut at 6938 keeps ids up to 869 with only half of the seed, so complete is 870. The
    // assertion keeps every cut genuinely short.
    while (complete < parameterCount && offsetOf(complete) + (isInteger(complete) ? 4 : 8) <= length)
        ++complete;
    ASSERT_LT(complete, parameterCount);

    GlobalParameter target, fresh;
    MemoryStream stream(bytes.data(), bytes.size());
    // Fields before the cut must equal the source, and all fields after it must still equal a
    // fresh table.
    EXPECT_EQ(ParameterStateFormat::readState(target, &stream), kResultFalse);
    expectSame(source, target, 0, complete);
    expectSame(fresh, target, complete, parameterCount);
}

TEST_P(ShortStream, ControllerReaderAppliesNothing)
{
    GlobalParameter source;
    scramble(source, 4);
    std::vector<uint8> bytes = stateOf(source);
    bytes.resize(GetParam());
    MemoryStream stream(bytes.data(), bytes.size());
    int applied = 0;
    // Whatever the cut, the callback is never called.
    EXPECT_EQ(ParameterStateFormat::readStateComplete(&stream, [&](uint32, double) { ++applied; }), kResultFalse);
    EXPECT_EQ(applied, 0);
}

// 0 and 7 stop before the first double is complete, and 8·300+5 stops in the middle of the
// doubles.
INSTANTIATE_TEST_SUITE_P(Cuts, ShortStream,
                         testing::Values(stateSize - 1, // inside bypass
                                         0, 7, 8 * 300 + 5,
                                         8 * 864,          // before the first switch
                                         8 * 864 + 4 * 6 + 2, // inside the seed
                                         8 * 864 + 4 * 7 + 3, // inside stereoCross
                                         stateSize - 4));      // before bypass

TEST(StateFormat, OneByteShortSetsAllButBypass)
{
    GlobalParameter source;
    scramble(source, 5);
    std::vector<uint8> bytes = stateOf(source);
    // Dropping the last byte loses only bypass: it was scrambled to 1 and must stay at the default
    // 0.
    bytes.pop_back();
    GlobalParameter target;
    MemoryStream stream(bytes.data(), bytes.size());
    EXPECT_EQ(ParameterStateFormat::readState(target, &stream), kResultFalse);
    expectSame(source, target, 0, bypass);
    EXPECT_EQ(source.value[bypass]->getInt(), 1u);
    EXPECT_EQ(target.value[bypass]->getInt(), 0u);
}

TEST(StateFormat, LongerStreamIsReadUpToTheStateAndNoFurther)
{
    GlobalParameter source;
    scramble(source, 6);
    std::vector<uint8> bytes = stateOf(source);
    // Sixteen bytes of 0xAB follow the state; the reader must take exactly 6984 bytes, as tell
    // shows, and leave the rest alone.
    bytes.resize(stateSize + 16, 0xAB);

    GlobalParameter target;
    MemoryStream stream(bytes.data(), bytes.size());
    EXPECT_EQ(ParameterStateFormat::readState(target, &stream), kResultOk);
    expectSame(source, target, 0, parameterCount);
    int64 position = -1;
    stream.tell(&position);
    EXPECT_EQ(position, static_cast<int64>(stateSize));

    MemoryStream again(bytes.data(), bytes.size());
    std::vector<std::pair<uint32, double>> applied;
    // The controller reader reports all 877 values in id order, each as the normalized value the
    // source holds.
    EXPECT_EQ(ParameterStateFormat::readStateComplete(&again, [&](uint32 id, double n) { applied.emplace_back(id, n); }),
              kResultOk);
    ASSERT_EQ(applied.size(), 877u);
    for (uint32 id = 0; id < parameterCount; ++id) {
        EXPECT_EQ(applied[id].first, id);
        EXPECT_NEAR(applied[id].second, source.value[id]->getNormalized(), 1e-12) << "id " << id;
    }
}

TEST(StateFormat, OutOfRangeAndNonFiniteNumbersAreLimited)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<uint8> bytes = stateOf(GlobalParameter());
    struct Case {
        uint32 id;
        double stored; // for an integer field, the stored number
        double plain;
    };
    // Raw numbers are written straight into a default state's bytes. Integer cases are cast, so
    // the seed's 4294967295 is the largest uint32 and is limited to 16777215, and 5 or 2 in a
    // switch becomes 1. NaN gives the lower end, -1 for a feed and 0 for dry; infinities give the
    // end they point at, such as 4 for wet.
    const Case cases[] = {
        {time0, -0.5, 0.0},         {time1, 1.5, 1.0},           {innerFeed0, 1.5, 1.0},
        {innerFeed1, -0.5, -1.0},   {d2Feed5, nan, -1.0},        {d4Feed3, inf, 1.0},
        {dry, nan, 0.0},            {wet, inf, 4.0},             {smoothness, -inf, 0.0},
        {stereoCross, 2.0, 1.0},    {timeMultiply, nan, 0.0},    {timeModulation, 5, 1.0},
        {seed, 4294967295.0, 16777215.0}, {bypass, 2, 1.0},
    };
    for (const Case& c : cases) {
        if (isInteger(c.id))
            TestSupport::putUint32(bytes, offsetOf(c.id), static_cast<uint32>(c.stored));
        else
            TestSupport::putDouble(bytes, offsetOf(c.id), c.stored);
    }
    GlobalParameter target;
    MemoryStream stream(bytes.data(), bytes.size());
    ASSERT_EQ(ParameterStateFormat::readState(target, &stream), kResultOk);
    for (const Case& c : cases) {
        // Each value must hold the limited plain number, and its normalized value must lie within
        // 0 to 1 rather than repeat the stored number.
        EXPECT_EQ(target.value[c.id]->getFloat(), c.plain) << "id " << c.id;
        const double n = target.value[c.id]->getNormalized();
        EXPECT_TRUE(n >= 0.0 && n <= 1.0) << "id " << c.id;
    }
    // What the controller forwards is limited as well.
    MemoryStream again(bytes.data(), bytes.size());
    bool inRange = true;
    ParameterStateFormat::readStateComplete(&again, [&](uint32, double n) { inRange = inRange && n >= 0.0 && n <= 1.0; });
    EXPECT_TRUE(inRange);
}

TEST(StateFormat, EmptyAndNullStreams)
{
    GlobalParameter target;
    scramble(target, 7);
    // The failed reads must leave the scrambled table byte for byte as it was.
    const std::vector<uint8> before = stateOf(target);
    MemoryStream empty;
    EXPECT_EQ(ParameterStateFormat::readState(target, &empty), kResultFalse);
    EXPECT_EQ(ParameterStateFormat::readState(target, nullptr), kResultFalse);
    EXPECT_EQ(stateOf(target), before);
    EXPECT_EQ(ParameterStateFormat::writeState(target, nullptr), kResultFalse);
    int applied = 0;
    EXPECT_EQ(ParameterStateFormat::readStateComplete(nullptr, [&](uint32, double) { ++applied; }), kResultFalse);
    EXPECT_EQ(ParameterStateFormat::readStateComplete(&empty, [&](uint32, double) { ++applied; }), kResultFalse);
    EXPECT_EQ(applied, 0);
}

TEST(StateFormat, ShortWriteStopsAtTheFailingField)
{
    GlobalParameter table;
    scramble(table, 8);
    const std::vector<uint8> full = stateOf(table);
    struct Case {
        size_t capacity;
        int writes; // fields attempted, the failing one included
    };
    // Each capacity cuts a field. 83 bytes hold ten doubles, so the eleventh write fails. 6940
    // holds the 864 doubles and seven integers, so write 872 fails. One byte short fails on
    // bypass, the 877th.
    for (Case c : {Case{0, 1}, Case{8 * 10 + 3, 11}, Case{8 * 864 + 4 * 7, 872}, Case{stateSize - 1, 877}}) {
        TestSupport::LimitedStream stream(c.capacity);
        EXPECT_EQ(ParameterStateFormat::writeState(table, &stream), kResultFalse) << c.capacity;
        EXPECT_EQ(stream.writeCalls, c.writes) << c.capacity;
        // The stream keeps every byte that fits, so even the part of a cut field must match the
        // full state's prefix.
        ASSERT_EQ(stream.bytes().size(), c.capacity);
        EXPECT_TRUE(std::equal(stream.bytes().begin(), stream.bytes().end(), full.begin())) << c.capacity;
    }
    // With exactly 6984 bytes of room the write succeeds and gives the same bytes as an unlimited
    // one.
    TestSupport::LimitedStream exact(stateSize);
    EXPECT_EQ(ParameterStateFormat::writeState(table, &exact), kResultOk);
    EXPECT_EQ(exact.bytes(), full);
}

} // namespace
