// The reference engine's AVX2 build.
//
// The table's headers come first, compiled for the baseline: their inline code and
// the static initialisation of their constants run on any processor, also before the
// instruction-set probe. Only what follows the pragma is built for the instruction set.
#include "dsp/dspinterface.hpp"

#pragma GCC target("avx2,fma")

#define REFERENCECORE ReferenceCore_AVX2
#define REFERENCECORE_BUILD BuildAVX2
#include "tests/dsp/reference/referencecorebody.cpp"
