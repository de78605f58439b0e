/*
 * Saves and loads the table as a headerless little-endian stream, where each value writes or reads
 * its own field in id order. Reading counts the fields that arrived and reports a short state or
 * non-finite numbers in one line on standard error.
 */
#include "parameters/stateformat.hpp"

#include <cstdio>

namespace ParameterStateFormat {

using namespace Steinberg;

tresult writeState(const Synth::GlobalParameter& table, IBStream* stream)
{
    if (!stream)
        return kResultFalse;
    // Little-endian on any host, so states move between machines.
    IBStreamer streamer(stream, kLittleEndian);
    for (const auto& value : table.value)
        if (value->getState(streamer) != kResultOk)
            return kResultFalse;
    return kResultOk;
}

tresult readState(Synth::GlobalParameter& table, IBStream* stream)
{
    if (!stream)
        return kResultFalse;
    IBStreamer streamer(stream, kLittleEndian);
    uint32 complete = 0;
    for (const auto& value : table.value) {
        // The first field that cannot be read stops the load; later values keep their current
        // numbers.
        if (value->setState(streamer) != kResultOk)
            break;
        ++complete;
    }
    // One line per load, however damaged the state.
    const int32 nonFinite = streamer.nonFiniteDoublesRead();
    if (complete < parameterCount || nonFinite > 0) {
        char ends[128] = "";
        char numbers[192] = "";
        if (complete < parameterCount)
            std::snprintf(ends, sizeof(ends), "the saved state ends after %u of %u parameters; the rest keep their values.",
                          complete, parameterCount);
        if (nonFinite > 0)
            std::snprintf(numbers, sizeof(numbers),
                          "%d numbers in %s are not finite; NaN and -inf are read as the lower end of their ranges, "
                          "+inf as the upper end.",
                          nonFinite, complete < parameterCount ? "it" : "the saved state");
        // A space is inserted only when both parts are present.
        std::fprintf(stderr, "Brimlark: %s%s%s\n", ends, ends[0] && numbers[0] ? " " : "", numbers);
    }
    // Success requires every parameter to be read.
    return complete == parameterCount ? kResultOk : kResultFalse;
}

} // namespace ParameterStateFormat
