/*
 * Implements the processor side of the plugin. AudioBus records a bus's name, type, flags and
 * speaker arrangement and fills the host's BusInfo from them. Component keeps one vector of buses
 * per direction and answers every bus query through audioBusses, which maps a media type and
 * direction to one of those vectors. AudioEffect adds the audio processor interface and keeps the
 * ProcessSetup the host last gave it. Interface queries start at the most derived class: each
 * level answers its own iid and passes any other iid to its base.
 */
#include "platform/vst3/audioeffect.hpp"

#include "platform/vst3/ustring.hpp"

#include <bit>
#include <new>

namespace Steinberg {
namespace Vst {

AudioBus::AudioBus(const TChar* busName, BusType type, int32 busFlags, SpeakerArrangement arr)
    : busType(type), flags(busFlags), arrangement(arr)
{
    UString(name, 128).assign(busName);
}

int32 AudioBus::getChannelCount() const
{
    // Each set bit of the arrangement is one speaker, so 0x3 (stereo) gives 2 channels and 0x80000
    // (mono) gives 1.
    return std::popcount(arrangement);
}

void AudioBus::getInfo(MediaType mediaType, BusDirection direction, BusInfo& info) const
{
    info.mediaType = mediaType;
    info.direction = direction;
    info.channelCount = getChannelCount();
    UString(info.name, 128).assign(name, 127);
    info.busType = busType;
    info.flags = static_cast<uint32>(flags);
}

// A null obj is refused before anything is written. A matching iid adds a reference through
// answerInterface, and any other iid falls through to ComponentBase.
tresult Component::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (answerInterface<IComponent>(this, iid, obj))
        return kResultOk;
    return ComponentBase::queryInterface(iid, obj);
}

tresult Component::terminate()
{
    removeAudioBusses();
    return ComponentBase::terminate();
}

tresult Component::getControllerClassId(TUID classId)
{
    // A null buffer, or a controller id that isValid rejects, gives kResultFalse and leaves
    // classId untouched.
    if (!classId || !controllerClass.isValid())
        return kResultFalse;
    controllerClass.toTUID(classId);
    return kResultTrue;
}

tresult Component::setIoMode(IoMode /*mode*/)
{
    return kNotImplemented;
}

std::vector<AudioBus>* Component::audioBusses(MediaType type, BusDirection dir)
{
    // Only audio buses are kept. Any other media type gets null, so getBusCount answers 0 and
    // getBusInfo and activateBus answer kInvalidArgument.
    if (type != kAudio)
        return nullptr;
    if (dir == kInput)
        return &audioInputs;
    if (dir == kOutput)
        return &audioOutputs;
    return nullptr;
}

int32 Component::getBusCount(MediaType type, BusDirection dir)
{
    const auto* busses = audioBusses(type, dir);
    return busses ? static_cast<int32>(busses->size()) : 0;
}

tresult Component::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
    const auto* busses = audioBusses(type, dir);
    // A negative index is rejected before the cast to size_t. On a two-bus list, -1 and 5 both
    // give kInvalidArgument and bus is left unwritten.
    if (!busses || index < 0 || static_cast<size_t>(index) >= busses->size())
        return kInvalidArgument;
    (*busses)[static_cast<size_t>(index)].getInfo(type, dir, bus);
    return kResultTrue;
}

tresult Component::getRoutingInfo(RoutingInfo& /*inInfo*/, RoutingInfo& /*outInfo*/)
{
    return kNotImplemented;
}

tresult Component::activateBus(MediaType type, BusDirection dir, int32 index, TBool state)
{
    auto* busses = audioBusses(type, dir);
    // This is the same index check as getBusInfo; once it passes, any nonzero state marks the bus
    // active.
    if (!busses || index < 0 || static_cast<size_t>(index) >= busses->size())
        return kInvalidArgument;
    (*busses)[static_cast<size_t>(index)].setActive(state != 0);
    return kResultTrue;
}

tresult Component::setActive(TBool /*state*/)
{
    return kResultOk;
}

tresult Component::setState(IBStream* /*state*/)
{
    return kNotImplemented;
}

tresult Component::getState(IBStream* /*state*/)
{
    return kNotImplemented;
}

AudioBus* Component::addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
    // The returned pointer points into audioInputs, so it stays valid only until a later add
    // reallocates the vector or removeAudioBusses clears it. Running out of memory gives null
    // instead of an exception reaching the host.
    try {
        return &audioInputs.emplace_back(name, busType, flags, arr);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

AudioBus* Component::addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType, int32 flags)
{
    try {
        return &audioOutputs.emplace_back(name, busType, flags, arr);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

AudioBus* Component::getAudioInput(int32 index)
{
    return index >= 0 && static_cast<size_t>(index) < audioInputs.size() ? &audioInputs[static_cast<size_t>(index)]
                                                                         : nullptr;
}

AudioBus* Component::getAudioOutput(int32 index)
{
    return index >= 0 && static_cast<size_t>(index) < audioOutputs.size() ? &audioOutputs[static_cast<size_t>(index)]
                                                                          : nullptr;
}

void Component::removeAudioBusses()
{
    audioInputs.clear();
    audioOutputs.clear();
}

// These values stand until the host calls setupProcessing: realtime mode, 32-bit samples, blocks
// of up to 1024 samples at 44100 Hz.
AudioEffect::AudioEffect() : processSetup{kRealtime, kSample32, 1024, 44100.0} {}

tresult AudioEffect::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (answerInterface<IAudioProcessor>(this, iid, obj))
        return kResultOk;
    return Component::queryInterface(iid, obj);
}

tresult AudioEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                        int32 numOuts)
{
    // Every count and pointer is checked before any bus changes, so a rejected call leaves all
    // arrangements as they were. For example, with one input bus, numIns 2 gives kResultFalse.
    // Passing fewer entries than there are buses is allowed, and the remaining buses keep their
    // arrangement.
    if (numIns < 0 || numOuts < 0 || static_cast<size_t>(numIns) > audioInputs.size() ||
        static_cast<size_t>(numOuts) > audioOutputs.size() || (numIns > 0 && !inputs) ||
        (numOuts > 0 && !outputs))
        return kResultFalse;
    for (int32 i = 0; i < numIns; ++i)
        audioInputs[static_cast<size_t>(i)].setArrangement(inputs[i]);
    for (int32 i = 0; i < numOuts; ++i)
        audioOutputs[static_cast<size_t>(i)].setArrangement(outputs[i]);
    return kResultTrue;
}

tresult AudioEffect::getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    // Unlike getBusInfo, a bad direction or index answers kResultFalse here.
    const auto* busses = audioBusses(kAudio, dir);
    if (!busses || index < 0 || static_cast<size_t>(index) >= busses->size())
        return kResultFalse;
    arr = (*busses)[static_cast<size_t>(index)].getArrangement();
    return kResultTrue;
}

tresult AudioEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult AudioEffect::setupProcessing(ProcessSetup& setup)
{
    // Any sample size other than 32-bit is refused before processSetup is overwritten, so the
    // previous setup stays in force.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

tresult AudioEffect::setProcessing(TBool /*state*/)
{
    return kNotImplemented;
}

tresult AudioEffect::process(ProcessData& /*data*/)
{
    return kNotImplemented;
}

} // namespace Vst
} // namespace Steinberg
