// The reference engine's AVX build.
//
// The table's headers come first, compiled for the baseline: their inline code and
// the static initialisation of their constants run on any processor, also before the
// instruction-set probe. Only what follows the pragma is built for the instruction set.
#include "dsp/dspinterface.hpp"

#pragma GCC target("avx")

#define REFERENCECORE ReferenceCore_AVX
#define REFERENCECORE_BUILD BuildAVX
#include "tests/dsp/reference/referencecorebody.cpp"
