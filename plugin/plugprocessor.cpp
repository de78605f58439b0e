#include "plugin/plugprocessor.hpp"

#include "parameters/stateformat.hpp"
#include "plugin/classids.hpp"
#include "plugin/enginechoice.hpp"
#include "plugin/instructionset.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace Steinberg {
namespace Synth {

namespace {

std::unique_ptr<DSPInterface> engineForThisChip()
{
    auto engine = createEngine(instructionSetLevel());
    if (!engine) {
        std::fputs(unsupportedChipMessage, stderr);
        std::fflush(stderr);
        throw UnsupportedChip();
    }
    return engine;
}

bool usableStereoBlock(const Vst::ProcessData& data)
{
    if (data.numInputs == 0 || data.numOutputs == 0 || data.numSamples <= 0 || !data.inputs || !data.outputs ||
        data.inputs[0].numChannels != 2 || data.outputs[0].numChannels != 2 ||
        data.symbolicSampleSize == Vst::kSample64)
        return false;
    float* const* in = data.inputs[0].channelBuffers32;
    float* const* out = data.outputs[0].channelBuffers32;
    return in && out && in[0] && in[1] && out[0] && out[1];
}

// Bitwise, so that no floating-point mode or compiler setting changes the answer: an
// exponent of all ones is an infinity or a NaN.
bool allFinite(const float* samples, size_t length)
{
    uint32 largest = 0;
    for (size_t i = 0; i < length; ++i) {
        uint32 bits;
        std::memcpy(&bits, samples + i, sizeof(bits));
        largest = std::max(largest, bits & 0x7FFFFFFFu);
    }
    return largest < 0x7F800000u;
}

void silence(float* const* out, size_t length)
{
    std::memset(out[0], 0, sizeof(float) * length);
    std::memset(out[1], 0, sizeof(float) * length);
}

} // namespace

PlugProcessor::PlugProcessor() : PlugProcessor(engineForThisChip()) {}

PlugProcessor::PlugProcessor(std::unique_ptr<DSPInterface> engine) : dsp(std::move(engine))
{
    setControllerClass(controllerClassID);
}

PlugProcessor::~PlugProcessor() = default;

FUnknown* PlugProcessor::createInstance(void*) noexcept
{
    try {
        return static_cast<Vst::IAudioProcessor*>(new PlugProcessor());
    } catch (const UnsupportedChip&) {
        // The message is out already.
    } catch (const std::bad_alloc&) {
        std::fputs("Brimlark: not enough memory to create the processor\n", stderr);
    } catch (...) {
        std::fputs("Brimlark: the processor could not be created\n", stderr);
    }
    return nullptr;
}

tresult PlugProcessor::initialize(FUnknown* context)
{
    tresult result = kResultOk;
    try {
        result = AudioEffect::initialize(context);
    } catch (...) {
        return kInternalError;
    }
    if (result != kResultOk)
        return result;
    if (!addAudioInput(u"StereoInput", Vst::SpeakerArr::kStereo, Vst::kMain, Vst::BusInfo::kDefaultActive) ||
        !addAudioOutput(u"StereoOutput", Vst::SpeakerArr::kStereo, Vst::kMain, Vst::BusInfo::kDefaultActive)) {
        removeAudioBusses();
        return kOutOfMemory;
    }
    return result;
}

tresult PlugProcessor::setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                          Vst::SpeakerArrangement* outputs, int32 numOuts)
{
    // Only stereo is processed; a refusal keeps the host on the stereo buses it has.
    if (numIns != 1 || numOuts != 1 || !inputs || !outputs || inputs[0] != Vst::SpeakerArr::kStereo ||
        outputs[0] != Vst::SpeakerArr::kStereo)
        return kResultFalse;
    return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

tresult PlugProcessor::setupProcessing(Vst::ProcessSetup& setup)
{
    // Below one hertz, or not a number at all, the delay times and the smoothing mean
    // nothing; the previous setup stays.
    if (!(setup.sampleRate >= 1.0 && setup.sampleRate <= std::numeric_limits<double>::max())) {
        std::fprintf(stderr, "Brimlark: %g Hz is not a sample rate; the previous setup stays.\n", setup.sampleRate);
        return kResultFalse;
    }
    return AudioEffect::setupProcessing(setup);
}

tresult PlugProcessor::setActive(TBool state)
{
    if (state) {
        try {
            dsp->setup(processSetup.sampleRate);
        } catch (...) {
            // An engine that could not finish its setup reports itself unready below.
        }
        if (!dsp->isReady()) {
            std::fprintf(stderr, "Brimlark: not enough memory for the reverb's delay lines at %g Hz\n",
                         processSetup.sampleRate);
            return kOutOfMemory;
        }
    } else {
        dsp->reset();
        lastState = 0;
    }
    return AudioEffect::setActive(state);
}

void PlugProcessor::applyParameterChanges(Vst::IParameterChanges* changes)
{
    if (!changes)
        return;
    const int32 count = changes->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        Vst::IParamValueQueue* queue = changes->getParameterData(i);
        if (!queue)
            continue;
        const int32 points = queue->getPointCount();
        if (points <= 0)
            continue;
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        if (queue->getPoint(points - 1, offset, value) != kResultOk)
            continue;
        const Vst::ParamID id = queue->getParameterId();
        if (id < dsp->param.value.size())
            dsp->param.value[id]->setFromNormalized(value);
    }
}

tresult PlugProcessor::process(Vst::ProcessData& data)
{
    applyParameterChanges(data.inputParameterChanges);
    const bool usable = usableStereoBlock(data);
    const size_t length = usable ? static_cast<size_t>(data.numSamples) : 0;

    if (!dsp->isReady()) {
        // Activation failed: the engine's lines are not there, so the host gets silence.
        if (usable)
            silence(data.outputs[0].channelBuffers32, length);
        return kResultOk;
    }

    // Validators, simple hosts and offline renderers send blocks without a context; only
    // the transport needs one.
    float tempo = 0.0f;
    if (const Vst::ProcessContext* context = data.processContext) {
        const uint64 state = context->state;
        const uint64 playing = Vst::ProcessContext::kPlaying;
        if (!(lastState & playing) && (state & playing))
            dsp->startup();
        lastState = state;
        tempo = static_cast<float>(context->tempo);
    }

    dsp->setParameters(tempo);

    if (!usable)
        return kResultOk;

    float** in = data.inputs[0].channelBuffers32;
    float** out = data.outputs[0].channelBuffers32;
    if (dsp->param.value[ParameterID::bypass]->getInt() == 0) {
        dsp->process(length, in[0], in[1], out[0], out[1]);
        // Legal settings can drive the feedback to inf and NaN, which would stay in the
        // trees for good and can silence a host's whole mix: this block goes silent and
        // the engine starts again from where its setup left it.
        if (!allFinite(out[0], length) || !allFinite(out[1], length)) {
            silence(out, length);
            dsp->restart();
        }
    } else {
        for (int32 c = 0; c < data.inputs[0].numChannels; ++c)
            if (in[c] != out[c])
                std::memcpy(out[c], in[c], sizeof(float) * length);
    }
    return kResultOk;
}

// The host's stream is foreign code; nothing it throws may go back through the interface.
tresult PlugProcessor::setState(IBStream* state)
{
    try {
        return ParameterStateFormat::readState(dsp->param, state);
    } catch (...) {
        std::fputs("Brimlark: reading the state failed\n", stderr);
    }
    return kInternalError;
}

tresult PlugProcessor::getState(IBStream* state)
{
    try {
        return ParameterStateFormat::writeState(dsp->param, state);
    } catch (...) {
        std::fputs("Brimlark: writing the state failed\n", stderr);
    }
    return kInternalError;
}

} // namespace Synth
} // namespace Steinberg
