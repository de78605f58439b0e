// The nested lattice: four sections per lattice, four levels deep, all-pass sections
// innermost. Section i's output reaches the lattice's sums one sample later, through y.
#pragma once

#include "tests/dsp/reference/blocks.hpp"

namespace Reference {

template <class Build>
struct LatticeLevel1 {
    OnePoleSmoother<Build> time[4];      // seconds
    OnePoleSmoother<Build> innerFeed[4]; // all-pass coefficient
    OnePoleSmoother<Build> outerFeed[4]; // lattice coefficient
    float x[4] = {};
    float y[4] = {};
    AllpassDelay<Build> allpass[4];

    void reset()
    {
        for (int i = 0; i < 4; ++i) {
            x[i] = 0.0f;
            y[i] = 0.0f;
            allpass[i].reset();
        }
    }

    BRIMLARK_DSP_INLINE float process(float input, float coefficient, float sampleRate)
    {
        float k[4];
        for (int i = 0; i < 4; ++i) {
            k[i] = outerFeed[i].process(coefficient);
            x[i] = mulAdd<Build>(-k[i], y[i], i == 0 ? input : x[i - 1]);
        }
        float v = x[3];
        for (int i = 3; i >= 0; --i) {
            const float halfSamples = time[i].process(coefficient) * (2.0f * sampleRate);
            const float feed = innerFeed[i].process(coefficient);
            const float e = allpass[i].process(v, halfSamples, feed);
            v = mulAdd<Build>(k[i], x[i], y[i]);
            y[i] = e;
        }
        return v;
    }
};

// Levels 2 to 4: the same lattice with a lattice of the level below in each section.
template <class Build, class Section>
struct LatticeLevel {
    float x[4] = {};
    float y[4] = {};
    OnePoleSmoother<Build> outerFeed[4];
    Section sub[4];

    void reset()
    {
        for (int i = 0; i < 4; ++i) {
            x[i] = 0.0f;
            y[i] = 0.0f;
            sub[i].reset();
        }
    }

    BRIMLARK_DSP_INLINE float process(float input, float coefficient, float sampleRate)
    {
        float k[4];
        for (int i = 0; i < 4; ++i) {
            k[i] = outerFeed[i].process(coefficient);
            x[i] = mulAdd<Build>(-k[i], y[i], i == 0 ? input : x[i - 1]);
        }
        float v = x[3];
        for (int i = 3; i >= 0; --i) {
            const float e = sub[i].process(v, coefficient, sampleRate);
            v = mulAdd<Build>(k[i], x[i], y[i]);
            y[i] = e;
        }
        return v;
    }
};

template <class Build>
using LatticeLevel2 = LatticeLevel<Build, LatticeLevel1<Build>>;
template <class Build>
using LatticeLevel3 = LatticeLevel<Build, LatticeLevel2<Build>>;
template <class Build>
using LatticeLevel4 = LatticeLevel<Build, LatticeLevel3<Build>>;

} // namespace Reference
