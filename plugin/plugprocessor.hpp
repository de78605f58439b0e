// The audio side of the plug-in: one stereo bus each way, the reverb engine, automation,
// bypass and the saved state.
#pragma once

#include "dsp/dspinterface.hpp"
#include "platform/vst3/audioeffect.hpp"

#include <memory>
#include <stdexcept>

namespace Steinberg {
namespace Synth {

// Thrown by the constructor when the chip runs none of the engine builds.
class UnsupportedChip : public std::runtime_error {
public:
    UnsupportedChip() : std::runtime_error("instruction set below AVX") {}
};

class PlugProcessor : public Vst::AudioEffect {
public:
    // Picks the engine build for this chip. Throws UnsupportedChip (after the message on
    // standard error) or std::bad_alloc.
    PlugProcessor();
    // With an engine of the caller's choosing, which must not be null.
    explicit PlugProcessor(std::unique_ptr<DSPInterface> engine);
    ~PlugProcessor() override;

    tresult initialize(FUnknown* context) override;
    tresult setActive(TBool state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;
    tresult setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns, Vst::SpeakerArrangement* outputs,
                               int32 numOuts) override;
    tresult setupProcessing(Vst::ProcessSetup& setup) override;
    tresult process(Vst::ProcessData& data) override;

    // Null, never an exception, when the processor cannot be made: the host then
    // reports the plug-in as unusable instead of going down with it.
    static FUnknown* createInstance(void* context) noexcept;

protected:
    uint64 lastState = 0;
    std::unique_ptr<DSPInterface> dsp;

private:
    void applyParameterChanges(Vst::IParameterChanges* changes);
};

} // namespace Synth
} // namespace Steinberg
