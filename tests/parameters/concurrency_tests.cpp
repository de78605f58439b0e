// The processor's table is written by the host's main thread (state) while the audio
// thread reads and automates it. Under ThreadSanitizer this must be race-free, and a
// reader must only ever see whole numbers inside the value's range.
#include "parameters/stateformat.hpp"
#include "tests/parameters/test_support.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Steinberg;
using Steinberg::Synth::GlobalParameter;

namespace {

// Loads per test; the count is even, so the first test ends on states[1].
constexpr int stateRounds = 200;

// Ids 864 to 870 and 876 are stored as 4-byte integers; all others are stored as normalized
// doubles.
bool isInteger(uint32 id) { return (id >= 864 && id <= 870) || id == 876; }

// Sets every double value to `normalized` and every integer value to `integer`, then answers the
// serialized bytes.
std::vector<uint8> stateAt(double normalized, uint32 integer)
{
    GlobalParameter table;
    for (uint32 id = 0; id < parameterCount; ++id) {
        if (isInteger(id))
            table.value[id]->setFromInt(integer);
        else
            table.value[id]->setFromNormalized(normalized);
    }
    MemoryStream stream;
    EXPECT_EQ(ParameterStateFormat::writeState(table, &stream), kResultOk);
    return stream.bytes();
}

TEST(TableThreads, AudioThreadSeesWholeValuesWhileAStateIsRead)
{
    // Two states in which every value differs from the other and from its default.
    const std::vector<uint8> states[2] = {stateAt(0.25, 1), stateAt(0.875, 1)};
    // The references come from reading the states rather than from setting values, so they hold
    // exactly what a read yields after the scales' rounding.
    GlobalParameter defaults, reference[2];
    for (int s = 0; s < 2; ++s) {
        MemoryStream in(states[s].data(), states[s].size());
        ASSERT_EQ(ParameterStateFormat::readState(reference[s], &in), kResultOk);
    }

    GlobalParameter table;
    std::atomic<bool> done{false};
    std::atomic<long> unexpected{0};
    std::atomic<long> passes{0};
    // Each pass checks every value against the defaults and both references. A float that matches
    // none of them counts as unexpected, and so does a float and int pair for integer ids. A torn
    // or half-written value would show up this way.
    std::thread audio([&] {
        while (!done.load(std::memory_order_acquire)) {
            for (uint32 id = 0; id < parameterCount; ++id) {
                const double f = table.value[id]->getFloat();
                const uint32 i = table.value[id]->getInt();
                bool known = false;
                for (const GlobalParameter* t : {&defaults, &reference[0], &reference[1]})
                    known = known || (f == t->value[id]->getFloat() && (!isInteger(id) || i == t->value[id]->getInt()));
                if (!known)
                    ++unexpected;
            }
            ++passes;
        }
    });
    for (int round = 0; round < stateRounds; ++round) {
        const std::vector<uint8>& bytes = states[round % 2];
        MemoryStream in(bytes.data(), bytes.size());
        EXPECT_EQ(ParameterStateFormat::readState(table, &in), kResultOk);
    }
    // Let the reader finish at least one pass over the last state.
    const long seen = passes.load();
    while (passes.load() < seen + 2)
        std::this_thread::yield();
    done.store(true, std::memory_order_release);
    audio.join();
    EXPECT_EQ(unexpected.load(), 0);
}

TEST(TableThreads, AutomationWhileTheMainThreadReadsAndWritesStates)
{
    const std::vector<uint8> state = stateAt(0.5, 1);
    GlobalParameter table;
    std::atomic<bool> done{false};
    // The audio thread keeps setting every value from normalized input while the main thread loads
    // and saves states; every saved field must still lie in range.
    std::thread audio([&] {
        double n = 0.0;
        while (!done.load(std::memory_order_acquire)) {
            for (uint32 id = 0; id < parameterCount; ++id)
                table.value[id]->setFromNormalized(n);
            // The steps are 0, 0.125 and so on up to 1.0, then -0.25 and -0.125 before 0 again, so
            // two of every eleven inputs lie below the range.
            n = n >= 1.0 ? -0.25 : n + 0.125; // includes out-of-range input
        }
    });
    long outOfRange = 0;
    for (int round = 0; round < stateRounds; ++round) {
        MemoryStream in(state.data(), state.size());
        EXPECT_EQ(ParameterStateFormat::readState(table, &in), kResultOk);
        MemoryStream out;
        ASSERT_EQ(ParameterStateFormat::writeState(table, &out), kResultOk);
        ASSERT_EQ(out.bytes().size(), ParameterStateFormat::byteSize);
        size_t offset = 0;
        for (uint32 id = 0; id < parameterCount; ++id) {
            if (isInteger(id)) {
                // The seed may hold up to 16777215; every other integer field may hold only 0 or
                // 1.
                if (TestSupport::uint32At(out.bytes(), offset) > (id == seed ? 16777215u : 1u))
                    ++outOfRange;
                offset += 4;
            } else {
                const double n = TestSupport::doubleAt(out.bytes(), offset);
                // Written as a negation so that a NaN also counts as out of range.
                if (!(n >= 0.0 && n <= 1.0))
                    ++outOfRange;
                offset += 8;
            }
        }
    }
    done.store(true, std::memory_order_release);
    audio.join();
    EXPECT_EQ(outOfRange, 0);
}

} // namespace
