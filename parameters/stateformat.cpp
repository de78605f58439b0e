#include "parameters/stateformat.hpp"

#include <cstdio>

namespace ParameterStateFormat {

using namespace Steinberg;

tresult writeState(const Synth::GlobalParameter& table, IBStream* stream)
{
    if (!stream)
        return kResultFalse;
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
    for (const auto& value : table.value) {
        if (value->setState(streamer) != kResultOk) {
            std::fprintf(stderr, "Brimlark: the saved state ends after %u of %u parameters; the rest keep their values.\n",
                         value->getId(), parameterCount);
            return kResultFalse;
        }
    }
    return kResultOk;
}

} // namespace ParameterStateFormat
