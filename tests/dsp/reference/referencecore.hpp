// The reference engine: the engine as plainly as its sound is defined, one member per
// smoother and line in tree order, all arithmetic scalar. The shipped engine must give
// its output bit for bit. One definition in three instruction-set builds, as the
// shipped engine: each build's class is declared here with its own build tag and
// defined by referencecorebody.cpp, compiled once per build with that build's flags.
#pragma once

#include "dsp/dspinterface.hpp"
#include "tests/dsp/reference/lattice.hpp"

#include <cstdint>

// Declares one build's engine class: the six generators and their seeds belong to the six
// parameter groups (Time, Inner Feed, D1 to D4 Feed), and each generator is drawn once per member
// of its group in tree order, so the order of draws in assignMembers fixes the values.
// deriveGroupSeeds must run before reseedGroup reads the seeds. lattice[0] and lattice[1] are the
// left and right trees of 256 all-pass lines each. lastOut holds the previous sample's spread
// output, which feeds back into the left input through crossGain.
#define BRIMLARK_DECLARE_REFERENCECORE(ClassName, Build)                                             \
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
        void drawFactors(Reference::MinimalStandardGenerator<Build>& generator, float mult, float range,  \
                         float twoRange, float& left, float& right);                          \
        void assignMembers(bool targets);                                                      \
        void reseedGroup(int group);                                                           \
                                                                                               \
        float sampleRate = 44100.0f;                                                           \
        Reference::MinimalStandardGenerator<Build> rngTime;                                               \
        Reference::MinimalStandardGenerator<Build> rngInnerFeed;                                          \
        Reference::MinimalStandardGenerator<Build> rngD1Feed;                                             \
        Reference::MinimalStandardGenerator<Build> rngD2Feed;                                             \
        Reference::MinimalStandardGenerator<Build> rngD3Feed;                                             \
        Reference::MinimalStandardGenerator<Build> rngD4Feed;                                             \
        uint64_t seedTime = 0;                                                                 \
        uint64_t seedInnerFeed = 0;                                                            \
        uint64_t seedD1Feed = 0;                                                               \
        uint64_t seedD2Feed = 0;                                                               \
        uint64_t seedD3Feed = 0;                                                               \
        uint64_t seedD4Feed = 0;                                                               \
        Reference::LatticeLevel4<Build> lattice[2];                                                       \
        float lastOut[2] = {0.0f, 0.0f};                                                       \
        Reference::OnePoleSmoother<Build> crossGain;                                                      \
        Reference::OnePoleSmoother<Build> spreadGain;                                                     \
        Reference::OnePoleSmoother<Build> dryGain;                                                        \
        Reference::OnePoleSmoother<Build> wetGain;                                                        \
        Reference::SmootherSettings<Build> smoothing;                                                     \
    };

// Each build gets its own class and tag, so every Reference block template is instantiated on that
// build's tag and no two builds share one instantiation. The macro is undefined right after, so
// only these three classes can be declared from it.
BRIMLARK_DECLARE_REFERENCECORE(ReferenceCore_AVX, BuildAVX)
BRIMLARK_DECLARE_REFERENCECORE(ReferenceCore_AVX2, BuildAVX2)
BRIMLARK_DECLARE_REFERENCECORE(ReferenceCore_AVX512, BuildAVX512)

#undef BRIMLARK_DECLARE_REFERENCECORE
