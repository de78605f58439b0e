// The engine, one definition in three instruction-set builds. Each build's class is
// declared here with its own build tag and defined by dsp/dspcorebody.cpp, compiled
// once per build with that build's flags.
//
// The state is laid out for the machine, breadth first: the lattices of one level of
// both channel trees side by side in arrays, section-major, so that one vector
// instruction steps many independent lattices of a level, and the 512 delay lines in
// one allocation that stores only each line's inputs.
#pragma once

#include "dsp/buildtags.hpp"
#include "dsp/dspinterface.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>

// Park and Miller's minimal standard generator, multiplier 48271.
template <class Build>
struct MinimalStandardGenerator {
    uint64_t state = 1;

    void seed(uint64_t s)
    {
        state = s % 2147483647u;
        if (state == 0)
            state = 1;
    }

    uint64_t next()
    {
        state = mulMod(state, 48271u);
        return state;
    }

    // a * b modulo 2^31 - 1, for a and b below it: the high bits folded onto the low.
    static constexpr uint64_t mulMod(uint64_t a, uint64_t b)
    {
        uint64_t x = a * b;
        x = (x & 2147483647u) + (x >> 31);
        x = (x & 2147483647u) + (x >> 31);
        return x >= 2147483647u ? x - 2147483647u : x;
    }

    // The multiplier to the power n: n draws in one step.
    static constexpr uint64_t jump(int n)
    {
        uint64_t r = 1, a = 48271u;
        for (; n > 0; n >>= 1, a = mulMod(a, a))
            if (n & 1)
                r = mulMod(r, a);
        return r;
    }
};

template <class Build>
struct SmootherSettings {
    float coefficient = 1.0f;
    float sampleRate = 44100.0f;

    void setSampleRate(float rate) { sampleRate = rate; }

    // Coefficient of the one-pole low-pass whose cutoff is 1 / seconds.
    void setTime(float seconds)
    {
        const double rate = sampleRate;
        double fc = 1.0 / double(seconds);
        if (fc < 0.0)
            fc = 0.0;
        else if (fc > rate / 2.0)
            fc = rate / 2.0;
        const double w = 2.0 * 3.14159265358979323846 * fc / rate;
        const double y = 1.0 - std::cos(w);
        coefficient = float(std::sqrt((y + 2.0) * y) - y);
    }
};

// Lane numbering. A lattice of level L (4 outermost, 1 innermost, 2 channels as the
// outermost "level 5") has its section i's child at lane i * N_L + lattice, where N_L is
// the number of level-L lattices in both trees: 2, 8, 32, 128. So a level's section
// inputs are one contiguous array of its children's inputs, and the children's outputs
// one contiguous array of the level's y. The all-pass section at (i4, i3, i2, i1) of
// channel ch is lane i1 * 128 + i2 * 32 + i3 * 8 + i4 * 2 + ch.
struct EngineLayout {
    static constexpr int lines = 512;
    // Samples whose line reads are made ahead, before the chunk's writes.
    static constexpr int chunk = 32;
};

template <class Build>
struct alignas(64) EngineState {
    static constexpr int lines = EngineLayout::lines;
    static constexpr int chunk = EngineLayout::chunk;

    // Smoothers: value and target side by side per lane.
    struct Smoothers {
        float value[lines];
        float target[lines];
    };

    // outerFeed of the lattice sections of levels 4 to 1 (8, 32, 128, 512 lanes used)
    // and each level's y, the sections' outputs of the previous sample.
    Smoothers k4, k3, k2, k1;
    float y4[8], y3[32], y2[128], y1[lines];
    Smoothers time, innerFeed;
    // Section inputs of this sample, level by level (the children's inputs).
    float in2[32], in1[128], inA[lines];

    // Each line's read of the chunk's samples; row 0 carries the read of the sample
    // before the chunk (the all-pass sections' last read value).
    float lineOut[chunk + 1][lines];
    // Each line's input (what is written) and delay in half-samples, per sample.
    float lineIn[chunk][lines];
    float halfSamples[chunk][lines];
    // Lines that need the per-sample path in the current chunk.
    int32_t lateLines[lines];
    int32_t lateCount;

    // The walk's factors of each group in lane order, and what they were drawn from:
    // a group restarted from the same seed with the same multiplier and range draws
    // the same factors and leaves its generator at the same state.
    struct Draws {
        uint64_t start, end;
        float mult, range;
        int32_t valid;
    };
    float factors[6][lines];
    Draws draws[6];
    // The members' plain values, in id order; and those that each group's targets were
    // last made from, where targetsValid says the targets still hold them.
    double plain[852];
    double targetPlain[852];
    // targetPlain in lane order, member lane[q] at 2q and 2q + 1 (left and right).
    double targetPlainByLane[2 * 852];
    int32_t targetsValid[6];
    // The last smoothing time's coefficient, and the last seed's group seeds.
    float coefficientSeconds, coefficientRate, coefficient;
    int32_t coefficientValid;
    uint64_t groupSeeds[6];
    uint32_t seedKey;
    int32_t seedValid;
};

#define BRIMLARK_DECLARE_DSPCORE(ClassName, Build)                                             \
    class ClassName final : public DSPInterface {                                              \
    public:                                                                                    \
        ClassName();                                                                           \
        ~ClassName() override;                                                                 \
        void setup(double sampleRate) override;                                                \
        void reset() override;                                                                 \
        void startup() override;                                                               \
        void setParameters(float tempo) override;                                              \
        void process(size_t length, const float* in0, const float* in1, float* out0,           \
                     float* out1) override;                                                    \
        void restart() override;                                                               \
                                                                                               \
        void deriveGroupSeeds();                                                               \
        void assignMembers(bool targets);                                                      \
        void reseedGroup(int group);                                                           \
        /* Bytes of delay memory a setup at this rate takes. */                                \
        static size_t delayBytes(double sampleRate);                                           \
        size_t delayBytesInUse() const { return size_t(ringStride) * 512 * sizeof(float); }    \
                                                                                               \
    private:                                                                                   \
        void releaseRing();                                                                    \
        void clearSignal();                                                                    \
        void processChunk(int length, const float* in0, const float* in1, float* out0,         \
                          float* out1);                                                        \
        void readAhead(int length);                                                            \
        void writeChunk(int length);                                                           \
                                                                                               \
    public:                                                                                    \
        float sampleRate = 44100.0f;                                                           \
        MinimalStandardGenerator<Build> rngTime;                                               \
        MinimalStandardGenerator<Build> rngInnerFeed;                                          \
        MinimalStandardGenerator<Build> rngD1Feed;                                             \
        MinimalStandardGenerator<Build> rngD2Feed;                                             \
        MinimalStandardGenerator<Build> rngD3Feed;                                             \
        MinimalStandardGenerator<Build> rngD4Feed;                                             \
        uint64_t seedTime = 0;                                                                 \
        uint64_t seedInnerFeed = 0;                                                            \
        uint64_t seedD1Feed = 0;                                                               \
        uint64_t seedD2Feed = 0;                                                               \
        uint64_t seedD3Feed = 0;                                                               \
        uint64_t seedD4Feed = 0;                                                               \
        float lastOut[2] = {0.0f, 0.0f};                                                       \
        float crossValue = 0, crossTarget = 0;                                                 \
        float spreadValue = 0, spreadTarget = 0;                                               \
        float dryValue = 0, dryTarget = 0;                                                     \
        float wetValue = 0, wetTarget = 0;                                                     \
        SmootherSettings<Build> smoothing;                                                     \
                                                                                               \
        /* The lines' slots, as the reference counts them, and inputs kept per line: */        \
        /* the reference's ring of size slots holds size / 2 + 1 inputs' worth. */             \
        int32_t slots = 0;                                                                     \
        int32_t kept = 0;                                                                      \
        int32_t ringStride = 0;                                                                \
        /* Ring position of the next input, the same in every line. */                        \
        int32_t writePos = 0;                                                                  \
        /* Inputs written since the last clear, up to kept: older ones read as 0. */          \
        int32_t written = 0;                                                                   \
        float* ring = nullptr;                                                                 \
        EngineState<Build> state;                                                              \
    };

BRIMLARK_DECLARE_DSPCORE(DSPCore_AVX, BuildAVX)
BRIMLARK_DECLARE_DSPCORE(DSPCore_AVX2, BuildAVX2)
BRIMLARK_DECLARE_DSPCORE(DSPCore_AVX512, BuildAVX512)

#undef BRIMLARK_DECLARE_DSPCORE
