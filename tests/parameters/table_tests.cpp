/*
 * Checks the parameter table that GlobalParameter builds against a list written out independently.
 * expectedTable lays down, in id order, each entry's key, value class, scale object, defaults and
 * flags. inspect recovers the same facts from a built entry through dynamic_cast. The first test
 * walks all 877 ids and compares the two. The other tests pin the enumerator values, the zero
 * default for ids outside the table, the independence of two tables, and the factory function
 * tryMakeGlobalParameter.
 */
#include "parameters/parameters.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Steinberg;
using Steinberg::Synth::GlobalParameter;

namespace {

using LinearValue = FloatValue<Corvane::LinearScale<double>>;
using LogValue = FloatValue<Corvane::LogScale<double>>;

// Which of the three value classes an entry must be; inspect reports the same tag.
enum class Kind { Int, Linear, Log };

// What one entry of a fresh table must be, written out from the parameter list.
struct Expected {
    std::string key;
    Kind kind;
    // Compared by address, so an entry passes only if it refers to the very scale object named
    // here, not to an equal copy.
    const void* scale;
    double defaultNormalized;
    double defaultPlain;
    int32 flags;
};

std::vector<Expected> expectedTable()
{
    // Log-scale defaults are stored normalized. The value tests show plain = normalized^log2(20)
    // on the time scale (0.5 gives 0.05), so a plain default of 0.1 normalizes to 0.1^(1/log2 20).
    // The offset range has the same form, with log2(5) and plain 0.05.
    const double timeDefault = std::pow(0.1, 1.0 / std::log2(20.0));
    const double offsetDefault = std::pow(0.05, 1.0 / std::log2(5.0));
    std::vector<Expected> t;
    // Adds count entries whose keys are key followed by 0..count-1, e.g. "time0" to "time255", all
    // with flags 1.
    auto array = [&](const char* key, int count, Kind kind, const void* scale, double n, double plain) {
        for (int i = 0; i < count; ++i)
            t.push_back({key + std::to_string(i), kind, scale, n, plain, 1});
    };
    // Push order is id order. The six arrays fill ids 0 to 851 (256+256+256+64+16+4 = 852
    // entries), and the single entries continue from 852.
    array("time", 256, Kind::Log, &Scales::time, timeDefault, 0.1);
    array("innerFeed", 256, Kind::Linear, &Scales::feed, 0.5, 0.0);
    array("d1Feed", 256, Kind::Linear, &Scales::feed, 0.5, 0.0);
    array("d2Feed", 64, Kind::Linear, &Scales::feed, 0.5, 0.0);
    array("d3Feed", 16, Kind::Linear, &Scales::feed, 0.5, 0.0);
    array("d4Feed", 4, Kind::Linear, &Scales::feed, 0.5, 0.0);
    // The multiply entries (852–857) default to plain 1.0. The offset ranges (858–863) default to
    // zero except the time one, and the modulation switches (864–869) default to off.
    t.push_back({"timeMultiply", Kind::Log, &Scales::timeMultiply, 1.0, 1.0, 1});
    for (const char* g : {"innerFeed", "d1Feed", "d2Feed", "d3Feed", "d4Feed"})
        t.push_back({std::string(g) + "Multiply", Kind::Linear, &Scales::unitScale, 1.0, 1.0, 1});
    t.push_back({"timeOffsetRange", Kind::Log, &Scales::timeOffsetRange, offsetDefault, 0.05, 1});
    for (const char* g : {"innerFeed", "d1Feed", "d2Feed", "d3Feed", "d4Feed"})
        t.push_back({std::string(g) + "OffsetRange", Kind::Linear, &Scales::unitScale, 0.0, 0.0, 1});
    for (const char* g : {"time", "innerFeed", "d1Feed", "d2Feed", "d3Feed", "d4Feed"})
        t.push_back({std::string(g) + "Modulation", Kind::Int, &Scales::boolScale, 0.0, 0.0, 1});
    t.push_back({"seed", Kind::Int, &Scales::seed, 0.0, 0.0, 1});
    // On the feed-like linear scales normalized 0.5 is plain 0.0, while on unitScale it is 0.5
    // itself.
    t.push_back({"stereoCross", Kind::Linear, &Scales::stereoCross, 0.5, 0.0, 1});
    t.push_back({"stereoSpread", Kind::Linear, &Scales::unitScale, 0.5, 0.5, 1});
    t.push_back({"dry", Kind::Log, &Scales::gain, 0.5, 1.0, 1});
    t.push_back({"wet", Kind::Log, &Scales::gain, 0.5, 1.0, 1});
    t.push_back({"smoothness", Kind::Log, &Scales::smoothness, 0.5, 1.0, 1});
    // The only entry whose flags differ from 1.
    t.push_back({"bypass", Kind::Int, &Scales::boolScale, 0.0, 0.0, 0x10001});
    return t;
}

struct Seen {
    Kind kind;
    const void* scale;
    std::string key;
    std::string unit;
    int32 flags;
};

// Tries the integer class first, then the two float classes. Anything else throws, which gtest
// reports as a failure of the running test.
Seen inspect(const ValueInterface& v)
{
    if (auto* i = dynamic_cast<const IntValue*>(&v))
        return {Kind::Int, i->scale, i->name, i->unit, i->flags};
    if (auto* l = dynamic_cast<const LinearValue*>(&v))
        return {Kind::Linear, l->scale, l->name, l->unit, l->flags};
    auto* g = dynamic_cast<const LogValue*>(&v);
    if (!g)
        throw std::runtime_error("unknown value class");
    return {Kind::Log, g->scale, g->name, g->unit, g->flags};
}

TEST(GlobalParameter, EveryEntryHasItsKeyClassScaleDefaultFlagsAndId)
{
    const std::vector<Expected> expected = expectedTable();
    // These size checks are ASSERTs because the loop below indexes both expected and table.value
    // by id.
    ASSERT_EQ(expected.size(), 877u);
    ASSERT_EQ(parameterCount, 877u);
    const GlobalParameter table;
    ASSERT_EQ(table.value.size(), 877u);
    for (uint32 id = 0; id < parameterCount; ++id) {
        // Prefixes every failure in this iteration with its id, since the loop runs 877 times.
        SCOPED_TRACE("id " + std::to_string(id));
        const Expected& e = expected[id];
        ASSERT_NE(table.value[id], nullptr);
        const ValueInterface& v = *table.value[id];
        const Seen seen = inspect(v);
        EXPECT_EQ(seen.key, e.key);
        EXPECT_EQ(seen.kind, e.kind);
        EXPECT_EQ(seen.scale, e.scale);
        EXPECT_EQ(seen.unit, "");
        EXPECT_EQ(seen.flags, e.flags);
        EXPECT_EQ(v.getId(), id);
        // The tolerance covers the pow-derived log defaults.
        EXPECT_NEAR(v.getDefaultNormalized(), e.defaultNormalized, 1e-15);
        // The table's own default lookup by id must agree with the entry's default.
        EXPECT_NEAR(table.getDefaultNormalized(static_cast<int32>(id)), e.defaultNormalized, 1e-15);
        // A fresh entry's current value is its default, in both plain and normalized form.
        EXPECT_NEAR(v.getFloat(), e.defaultPlain, 1e-15);
        EXPECT_NEAR(v.getNormalized(), e.defaultNormalized, 1e-15);
        if (e.kind == Kind::Int) {
            EXPECT_EQ(v.getInt(), 0u);
        }
    }
}

TEST(GlobalParameter, EnumeratorsAreTheIdsOfTheirKeys)
{
    // Compile-time checks of the enumerator values at each array boundary, so a reordered enum
    // fails to build.
    static_assert(time0 == 0 && time255 == 255 && innerFeed0 == 256 && d1Feed0 == 512 && d1Feed255 == 767);
    static_assert(d2Feed0 == 768 && d2Feed63 == 831 && d3Feed0 == 832 && d4Feed0 == 848 && d4Feed3 == 851);
    static_assert(timeMultiply == 852 && timeOffsetRange == 858 && timeModulation == 864 && seed == 870);
    static_assert(stereoCross == 871 && smoothness == 875 && bypass == 876 && parameterCount == 877);
    const GlobalParameter table;
    // Keys are looked up through enumerators, including d4FeedOffsetRange (863), which no
    // static_assert above names.
    const int ids[] = {time0, time255, innerFeed0, d1Feed255, d2Feed0, d3Feed0, d4Feed3, d4FeedOffsetRange, seed, bypass};
    const char* keys[] = {"time0", "time255", "innerFeed0", "d1Feed255", "d2Feed0", "d3Feed0", "d4Feed3",
                          "d4FeedOffsetRange", "seed", "bypass"};
    for (size_t i = 0; i < std::size(ids); ++i)
        EXPECT_EQ(inspect(*table.value[ids[i]]).key, keys[i]);
}

TEST(GlobalParameter, DefaultOutsideTheTableIsZero)
{
    const GlobalParameter table;
    // Ids past the end, negative ids and both int32 extremes must all give 0.0.
    for (int32 id : {877, 1000, -1, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()})
        EXPECT_EQ(table.getDefaultNormalized(id), 0.0) << id;
    // Called through the ParameterInterface base: 852 is timeMultiply (default 1.0) and 876 is
    // bypass (default 0.0).
    const ParameterInterface& face = table;
    EXPECT_EQ(face.getDefaultNormalized(852), 1.0);
    EXPECT_EQ(face.getDefaultNormalized(876), 0.0);
}

TEST(GlobalParameter, TablesShareNoValues)
{
    GlobalParameter a, b;
    // Normalized 1.0 on the gain scale is plain 4.0 in a, while b keeps its default plain 1.0. The
    // stored normalized default of a stays 0.5.
    a.value[dry]->setFromNormalized(1.0);
    EXPECT_EQ(a.value[dry]->getFloat(), 4.0);
    EXPECT_EQ(b.value[dry]->getFloat(), 1.0);
    EXPECT_EQ(a.getDefaultNormalized(dry), 0.5);
}

TEST(GlobalParameter, TryMakeGivesAFullTable)
{
    // The pointer is checked for null before use. 876 is the last id, so its id shows the table
    // was filled to the end.
    const auto table = Synth::tryMakeGlobalParameter();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->value.size(), 877u);
    EXPECT_EQ(table->value[876]->getId(), 876u);
}

} // namespace
