// The processor state: every value in id order, no header. Floating values are stored
// as their normalized value in an 8-byte double, integer values as their raw number in
// a 4-byte unsigned field, all little-endian.
#pragma once

#include "parameters/parameters.hpp"

#include <cstddef>

namespace ParameterStateFormat {

// 869 doubles and 8 integers.
inline constexpr std::size_t byteSize = 869 * 8 + 8 * 4;

// Writes every value in id order; stops at the first short write with kResultFalse
// (what was written stays in the stream). A null stream gives kResultFalse.
Steinberg::tresult writeState(const Steinberg::Synth::GlobalParameter& table, Steinberg::IBStream* stream);

// The processor's reader: sets the values in id order and stops at the first field the
// stream cannot supply, with kResultFalse; the values before it keep what was read, the
// others keep their numbers. Bytes after the last field are not read. Stored numbers
// out of range are limited (NaN to the lower end); a short or damaged state is reported
// on standard error, so this belongs on the main thread, never in process.
Steinberg::tresult readState(Steinberg::Synth::GlobalParameter& table, Steinberg::IBStream* stream);

// The controller's reader: reads into a temporary table and, only when every field
// arrived, calls apply(id, normalized) for each value in id order and answers kResultOk.
// Otherwise apply is never called: kResultFalse for a null or short stream,
// kOutOfMemory when the temporary table cannot be built. Exceptions thrown by apply
// pass through.
template <class Apply>
Steinberg::tresult readStateComplete(Steinberg::IBStream* stream, Apply&& apply)
{
    if (!stream)
        return Steinberg::kResultFalse;
    const auto scratch = Steinberg::Synth::tryMakeGlobalParameter();
    if (!scratch)
        return Steinberg::kOutOfMemory;
    if (readState(*scratch, stream) != Steinberg::kResultOk)
        return Steinberg::kResultFalse;
    for (const auto& value : scratch->value)
        apply(value->getId(), value->getNormalized());
    return Steinberg::kResultOk;
}

} // namespace ParameterStateFormat
