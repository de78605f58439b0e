// The engine's AVX2 build.
//
// The table's headers come first, compiled for the baseline: their inline code and
// the static initialisation of their constants run on any processor, also before the
// instruction-set probe. Only what follows the pragma is built for the instruction set.
#include "dsp/dspinterface.hpp"

#pragma GCC target("avx2,fma")

#define DSPCORE DSPCore_AVX2
#define DSPCORE_BUILD BuildAVX2
#include "dsp/dspcorebody.cpp"
