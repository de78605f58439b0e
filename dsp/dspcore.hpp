// The engine, one definition in three instruction-set builds. Each build's class is
// declared here with its own build tag and defined by dsp/dspcorebody.cpp, compiled
// once per build with that build's flags.
#pragma once

#include "dsp/dspinterface.hpp"
#include "dsp/lattice.hpp"

#include <cstdint>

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
        void drawFactors(MinimalStandardGenerator<Build>& generator, float mult, float range,  \
                         float twoRange, float& left, float& right);                          \
        void assignMembers(bool targets);                                                      \
        void reseedGroup(int group);                                                           \
                                                                                               \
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
        LatticeLevel4<Build> lattice[2];                                                       \
        float lastOut[2] = {0.0f, 0.0f};                                                       \
        OnePoleSmoother<Build> crossGain;                                                      \
        OnePoleSmoother<Build> spreadGain;                                                     \
        OnePoleSmoother<Build> dryGain;                                                        \
        OnePoleSmoother<Build> wetGain;                                                        \
        SmootherSettings<Build> smoothing;                                                     \
    };

BRIMLARK_DECLARE_DSPCORE(DSPCore_AVX, BuildAVX)
BRIMLARK_DECLARE_DSPCORE(DSPCore_AVX2, BuildAVX2)
BRIMLARK_DECLARE_DSPCORE(DSPCore_AVX512, BuildAVX512)

#undef BRIMLARK_DECLARE_DSPCORE
