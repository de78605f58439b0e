// The reverb engine as the processor sees it: its parameter table and its operations.
#pragma once

#include "parameters/parameters.hpp"

#include <cstddef>
#include <cstdint>

class DSPInterface {
public:
    DSPInterface();
    DSPInterface(const DSPInterface&) = delete;
    DSPInterface& operator=(const DSPInterface&) = delete;

    virtual ~DSPInterface();
    virtual void setup(double sampleRate) = 0;
    virtual void reset() = 0;
    virtual void startup() = 0;
    virtual void setParameters(float tempo) = 0;
    virtual void process(size_t length, const float* in0, const float* in1, float* out0, float* out1) = 0;
    // Back to the state setup leaves, at the same sample rate and without allocating:
    // the processor's way out after a block that was not finite.
    virtual void restart() = 0;

    // False until a setup has obtained every delay line, and again after a setup that
    // could not: such an engine's process writes silence.
    bool isReady() const { return ready; }

    Steinberg::Synth::GlobalParameter param;

protected:
    bool ready = false;

    // The builds read the table only through these. They live in a translation unit
    // without instruction-set flags, so no inline code of the table's containers is
    // ever instantiated under a build's flags.
    double readFloat(int id) const;
    uint32_t readInt(int id) const;
    // The plain values of ids first to first + count - 1, fetched ahead: once a block
    // of audio has passed, hardly any of the table is still in the caches.
    void readFloats(int first, int count, double* out) const;
    static double maxDelaySeconds();
    // Whether delay memory of this many bytes, with its page tables, fits what the process
    // can still take (the machine's available memory, what its cgroups leave, its address
    // space), counting heldBytes the engine gives back first as free. The kernel grants
    // larger requests untouched, and clearing them then gets the host killed instead of
    // answered.
    static bool fitsInUsableMemory(double bytes, double heldBytes = 0.0);
    // Gives back held (heldBytes long, null for none) and answers bytes of zeroed delay
    // memory in a mapping of its own, starting on a huge page; null where they do not fit,
    // weighed as fitsInUsableMemory does and again while they are cleared, one setup in
    // the process at a time. Main thread only: it takes a lock.
    static void* renewDelayMemory(void* held, size_t heldBytes, size_t bytes);
    static void releaseDelayMemory(void* memory, size_t bytes);

private:
    // Where each value keeps its plain value, or null where only getFloat gives it:
    // readFloats then reads without a call per value.
    const double* plainStorage[::parameterCount];
};
