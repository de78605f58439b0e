// Prints the instruction-set level of this chip and the engine build a processor gets
// on it, for checks under emulated chips.
#include "dsp/dspcore.hpp"
#include "plugin/enginechoice.hpp"
#include "plugin/instructionset.hpp"

#include <cstdio>
#include <typeinfo>

int main()
{
    using namespace Steinberg::Synth;
    const int level = instructionSetLevel();
    const auto engine = createEngine(level);
    const char* name = "none";
    if (engine && typeid(*engine) == typeid(DSPCore_AVX512))
        name = "DSPCore_AVX512";
    else if (engine && typeid(*engine) == typeid(DSPCore_AVX2))
        name = "DSPCore_AVX2";
    else if (engine && typeid(*engine) == typeid(DSPCore_AVX))
        name = "DSPCore_AVX";
    std::printf("level %d engine %s.\n", level, name);
    return 0;
}
