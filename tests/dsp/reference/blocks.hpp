// The reference engine's building blocks: smoother, double-rate delay line, all-pass
// section and the random generator of the left/right offsets, each as plainly as the
// sound is defined.
#pragma once

#include "dsp/buildtags.hpp"

#include <cmath>
#include <cstdint>
#include <new>

namespace Reference {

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

// The coefficient is passed to every step: all smoothers of one engine use that
// engine's settings and nothing is shared between engines.
template <class Build>
struct OnePoleSmoother {
    float value = 0.0f;
    float target = 0.0f;

    void setTarget(float x) { target = x; }
    void reset(float x) { value = x; }

    BRIMLARK_DSP_INLINE float process(float coefficient)
    {
        value = mulAdd<Build>(target - value, coefficient, value);
        return value;
    }
};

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
        state = state * 48271u % 2147483647u;
        return state;
    }
};

// Written twice per sample (the midpoint of the last two inputs, then the input) and
// read at a delay in half-samples with linear interpolation.
template <class Build>
struct DoubleRateDelay {
    float prevInput = 0.0f;
    float fraction = 0.0f;
    int32_t wptr = 0;
    int32_t rptr = 0;
    int32_t size = 0;
    // Exactly size slots; null while size is 0.
    float* buf = nullptr;

    DoubleRateDelay() = default;
    DoubleRateDelay(const DoubleRateDelay&) = delete;
    DoubleRateDelay& operator=(const DoubleRateDelay&) = delete;
    ~DoubleRateDelay() { delete[] buf; }

    // Sizes and clears the line. On failure (no memory, or a length that does not fit
    // the positions) the line is left empty and false is returned; nothing throws.
    bool setup(float sampleRate, float maxSeconds)
    {
        const float slots = __builtin_truncf(maxSeconds * (sampleRate + sampleRate)) + 1.0f;
        if (!(slots < 2147483648.0f)) {
            release();
            return false;
        }
        const int32_t wanted = slots < 4.0f ? 4 : int32_t(slots);
        if (wanted != size) {
            // Free first: the old and the new buffers together may not fit.
            release();
            buf = new (std::nothrow) float[wanted];
            if (buf == nullptr)
                return false;
            size = wanted;
        }
        wptr = 0;
        rptr = 0;
        reset();
        return true;
    }

    void release()
    {
        delete[] buf;
        buf = nullptr;
        size = 0;
        wptr = 0;
        rptr = 0;
    }

    void reset()
    {
        prevInput = 0.0f;
        for (int32_t i = 0; i < size; ++i)
            buf[i] = 0.0f;
    }

    BRIMLARK_DSP_INLINE float process(float input, float halfSamples)
    {
        int32_t ti;
        // Written so that NaN also takes the first branch.
        if (!(halfSamples >= 0.0f)) {
            ti = 0;
            fraction = 0.0f;
        } else if (halfSamples > float(size)) {
            ti = size;
            fraction = 0.0f;
        } else {
            ti = int32_t(halfSamples);
            fraction = halfSamples - float(ti);
        }
        rptr = wptr - ti;
        if (rptr < 0)
            rptr += size;

        buf[wptr] = (input + prevInput) * 0.5f;
        if (++wptr >= size)
            wptr -= size;
        buf[wptr] = input;
        prevInput = input;
        if (++wptr >= size)
            wptr -= size;

        const int32_t r0 = rptr;
        int32_t r1 = r0 + 1;
        if (r1 >= size)
            r1 -= size;
        return mulAdd<Build>(-fraction, buf[r1] - buf[r0], buf[r1]);
    }
};

// Schroeder all-pass around one line; what the line returns enters the sums one step
// later.
template <class Build>
struct AllpassDelay {
    float delayOut = 0.0f;
    DoubleRateDelay<Build> delay;

    void reset()
    {
        delayOut = 0.0f;
        delay.reset();
    }

    BRIMLARK_DSP_INLINE float process(float input, float halfSamples, float feed)
    {
        const float v = mulAdd<Build>(-feed, delayOut, input);
        const float out = mulAdd<Build>(feed, v, delayOut);
        delayOut = delay.process(v, halfSamples);
        return out;
    }
};

} // namespace Reference
