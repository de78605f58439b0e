// Eight or sixteen independent float lanes through one instruction. Every lane rounds
// exactly as one scalar operation of the same kind: the arithmetic is the scalar
// arithmetic, side by side. Templates on the build tag, as every engine type.
#pragma once

#include "dsp/buildtags.hpp"

#include <immintrin.h>

#include <cstdint>

template <class Build, int Width>
struct Lanes;

template <class Build>
struct Lanes<Build, 8> {
    using F = __m256;
    using I = __m256i;
    static constexpr int width = 8;

    BRIMLARK_DSP_INLINE static F load(const float* p) { return _mm256_loadu_ps(p); }
    BRIMLARK_DSP_INLINE static void store(float* p, F x) { _mm256_storeu_ps(p, x); }
    BRIMLARK_DSP_INLINE static F set(float x) { return _mm256_set1_ps(x); }
    BRIMLARK_DSP_INLINE static F mulAdd(F a, F b, F c)
    {
        if constexpr (Build::fused)
            return _mm256_fmadd_ps(a, b, c);
        else
            return a * b + c;
    }
};

template <class Build>
struct Lanes<Build, 16> {
    using F = __m512;
    static constexpr int width = 16;

    BRIMLARK_DSP_INLINE static F load(const float* p) { return _mm512_loadu_ps(p); }
    BRIMLARK_DSP_INLINE static void store(float* p, F x) { _mm512_storeu_ps(p, x); }
    BRIMLARK_DSP_INLINE static F set(float x) { return _mm512_set1_ps(x); }
    BRIMLARK_DSP_INLINE static F mulAdd(F a, F b, F c) { return _mm512_fmadd_ps(a, b, c); }
};

// The widest lanes of a build.
template <class Build>
constexpr int wideLanes = Build::avx512 ? 16 : 8;
