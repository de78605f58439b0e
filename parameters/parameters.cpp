/*
 * Builds the full parameter table. Each ParameterID slot gets a linear or log FloatValue or an
 * IntValue, with its default, scale, text key and host flags. Every entry's id is then set to its
 * index. tryMakeGlobalParameter wraps the throwing constructor for callers that must not throw.
 */
#include "parameters/parameters.hpp"

#include <cstdio>
#include <new>
#include <string>

namespace Steinberg::Synth {

namespace {

using Linear = FloatValue<Corvane::LinearScale<double>>;
using Log = FloatValue<Corvane::LogScale<double>>;

// For FloatValue types the default is a normalized value; for IntValue it is the raw integer, as
// the 0u defaults below show.
template <class V, class Scale, class Default>
void put(GlobalParameter& table, unsigned id, Default defaultValue, const Scale& scale, std::string key,
         int32 flags = canAutomateFlag)
{
    // If make_unique throws, the entries built so far are freed as the vector of unique_ptr
    // unwinds.
    table.value[id] = std::make_unique<V>(defaultValue, scale, std::move(key), flags);
}

// For example indexed("time", 3) gives "time3".
std::string indexed(const char* prefix, unsigned index) { return prefix + std::to_string(index); }

} // namespace

GlobalParameter::GlobalParameter() : value(parameterCount)
{
    // Three defaults are given in plain units.
    const double timeDefault = Scales::time.inverseMap(0.1);
    // FloatValue takes a normalized default, so plain defaults go through inverseMap; e.g.
    // stereoCross on -1..1 maps plain 0.0 to 0.5.
    const double offsetRangeDefault = Scales::timeOffsetRange.inverseMap(0.05);
    const double crossDefault = Scales::stereoCross.inverseMap(0.0);

    // Each group fills consecutive ids from its base, e.g. time0 to time0+255.
    for (unsigned i = 0; i < 256; ++i) {
        put<Log>(*this, time0 + i, timeDefault, Scales::time, indexed("time", i));
        put<Linear>(*this, innerFeed0 + i, 0.5, Scales::feed, indexed("innerFeed", i));
        put<Linear>(*this, d1Feed0 + i, 0.5, Scales::feed, indexed("d1Feed", i));
    }
    for (unsigned i = 0; i < 64; ++i)
        put<Linear>(*this, d2Feed0 + i, 0.5, Scales::feed, indexed("d2Feed", i));
    for (unsigned i = 0; i < 16; ++i)
        put<Linear>(*this, d3Feed0 + i, 0.5, Scales::feed, indexed("d3Feed", i));
    for (unsigned i = 0; i < 4; ++i)
        put<Linear>(*this, d4Feed0 + i, 0.5, Scales::feed, indexed("d4Feed", i));

    put<Log>(*this, timeMultiply, 1.0, Scales::timeMultiply, "timeMultiply");
    put<Linear>(*this, innerFeedMultiply, 1.0, Scales::unitScale, "innerFeedMultiply");
    put<Linear>(*this, d1FeedMultiply, 1.0, Scales::unitScale, "d1FeedMultiply");
    put<Linear>(*this, d2FeedMultiply, 1.0, Scales::unitScale, "d2FeedMultiply");
    put<Linear>(*this, d3FeedMultiply, 1.0, Scales::unitScale, "d3FeedMultiply");
    put<Linear>(*this, d4FeedMultiply, 1.0, Scales::unitScale, "d4FeedMultiply");
    put<Log>(*this, timeOffsetRange, offsetRangeDefault, Scales::timeOffsetRange, "timeOffsetRange");
    put<Linear>(*this, innerFeedOffsetRange, 0.0, Scales::unitScale, "innerFeedOffsetRange");
    put<Linear>(*this, d1FeedOffsetRange, 0.0, Scales::unitScale, "d1FeedOffsetRange");
    put<Linear>(*this, d2FeedOffsetRange, 0.0, Scales::unitScale, "d2FeedOffsetRange");
    put<Linear>(*this, d3FeedOffsetRange, 0.0, Scales::unitScale, "d3FeedOffsetRange");
    put<Linear>(*this, d4FeedOffsetRange, 0.0, Scales::unitScale, "d4FeedOffsetRange");
    // The Boolean switches hold 0 or 1, starting off.
    put<IntValue>(*this, timeModulation, 0u, Scales::boolScale, "timeModulation");
    put<IntValue>(*this, innerFeedModulation, 0u, Scales::boolScale, "innerFeedModulation");
    put<IntValue>(*this, d1FeedModulation, 0u, Scales::boolScale, "d1FeedModulation");
    put<IntValue>(*this, d2FeedModulation, 0u, Scales::boolScale, "d2FeedModulation");
    put<IntValue>(*this, d3FeedModulation, 0u, Scales::boolScale, "d3FeedModulation");
    put<IntValue>(*this, d4FeedModulation, 0u, Scales::boolScale, "d4FeedModulation");
    // The seed is an integer from 0 to 16777215, starting at 0.
    put<IntValue>(*this, seed, 0u, Scales::seed, "seed");
    put<Linear>(*this, stereoCross, crossDefault, Scales::stereoCross, "stereoCross");
    put<Linear>(*this, stereoSpread, 0.5, Scales::unitScale, "stereoSpread");
    put<Log>(*this, dry, 0.5, Scales::gain, "dry");
    put<Log>(*this, wet, 0.5, Scales::gain, "wet");
    put<Log>(*this, smoothness, 0.5, Scales::smoothness, "smoothness");
    // Bypass carries the host's bypass flag as well as automation.
    put<IntValue>(*this, bypass, 0u, Scales::boolScale, "bypass", canAutomateFlag | isBypassFlag);

    // getId returns this index, and readStateComplete passes it to apply, so id and position
    // always agree.
    for (unsigned i = 0; i < parameterCount; ++i)
        value[i]->setId(i);
}

double GlobalParameter::getDefaultNormalized(int32 id) const
{
    // Negative or too large ids answer 0.0 instead of indexing out of range.
    if (id < 0 || static_cast<uint32>(id) >= value.size())
        return 0.0;
    return value[static_cast<size_t>(id)]->getDefaultNormalized();
}

std::unique_ptr<GlobalParameter> tryMakeGlobalParameter() noexcept
{
    // Both catch clauses end in a null return; the bad_alloc case prints its own message.
    try {
        return std::make_unique<GlobalParameter>();
    } catch (const std::bad_alloc&) {
        std::fputs("Brimlark: out of memory while building a parameter table.\n", stderr);
    } catch (...) {
        std::fputs("Brimlark: could not build a parameter table.\n", stderr);
    }
    return nullptr;
}

} // namespace Steinberg::Synth
