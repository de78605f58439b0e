// The instruction-set build tags and the one fused operation. Every engine type is a
// template on a tag so that each build gets its own copies: inline code instantiated
// under -mavx512f must never be merged by the linker with a copy that the AVX build
// calls.
#pragma once

struct BuildAVX {
    static constexpr bool fused = false;
    static constexpr bool avx512 = false;
};
struct BuildAVX2 {
    static constexpr bool fused = true;
    static constexpr bool avx512 = false;
};
struct BuildAVX512 {
    static constexpr bool fused = true;
    static constexpr bool avx512 = true;
};

#define BRIMLARK_DSP_INLINE [[gnu::always_inline]] inline

// a * b + c, rounded once in the FMA builds and twice in the AVX build. The builds are
// compiled with contraction off, so this is the only place where anything fuses.
template <class Build>
BRIMLARK_DSP_INLINE float mulAdd(float a, float b, float c)
{
    if constexpr (Build::fused)
        return __builtin_fmaf(a, b, c);
    else
        return a * b + c;
}
