// The reference engine's AVX512 build.
//
// The table's headers come first, compiled for the baseline: their inline code and
// the static initialisation of their constants run on any processor, also before the
// instruction-set probe. Only what follows the pragma is built for the instruction set.
#include "dsp/dspinterface.hpp"

#pragma GCC target("avx512f,avx512vl,avx512bw,avx512dq,fma")

#define REFERENCECORE ReferenceCore_AVX512
#define REFERENCECORE_BUILD BuildAVX512
#include "tests/dsp/reference/referencecorebody.cpp"
