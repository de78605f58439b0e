// The processor side: a component with bus lists, and the audio effect base that
// adds the audio processor interface and keeps the host's process setup.
#pragma once

#include "platform/vst3/componentbase.hpp"
#include "platform/vst3/processorinterfaces.hpp"

#include <vector>

namespace Steinberg {
namespace Vst {

// A plain record held by value in Component's vectors; the name is copied into a fixed String128
// when the bus is built.
class AudioBus {
public:
    AudioBus(const TChar* name, BusType busType, int32 flags, SpeakerArrangement arrangement);

    const TChar* getName() const { return name; }
    BusType getBusType() const { return busType; }
    int32 getFlags() const { return flags; }
    bool isActive() const { return active; }
    void setActive(bool state) { active = state; }
    SpeakerArrangement getArrangement() const { return arrangement; }
    void setArrangement(SpeakerArrangement arr) { arrangement = arr; }
    int32 getChannelCount() const;
    void getInfo(MediaType mediaType, BusDirection direction, BusInfo& info) const;

private:
    String128 name;
    BusType busType;
    int32 flags;
    // Starts false whatever flags says, even when flags carries kDefaultActive. It is turned on
    // through setActive, which activateBus calls.
    bool active = false;
    // A bit set of speakers. getChannelCount is its popcount, so the channel count follows any
    // setArrangement.
    SpeakerArrangement arrangement;
};

class Component : public ComponentBase, public IComponent {
public:
    Component() = default;
    ~Component() override = default;

    FClassID isA() const override { return getFClassID(); }
    // isA(name) matches this exact class only. isTypeOf with its default argument compares against
    // "Component" and then climbs into ComponentBase.
    bool isA(FClassID name) const override { return isTypeOf(name, false); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override
    {
        return classIDsEqual(name, getFClassID()) || (askBaseClass && ComponentBase::isTypeOf(name, true));
    }
    static FClassID getFClassID() { return "Component"; }

    tresult queryInterface(const TUID iid, void** obj) override;
    // Both interface views forward to FObject's count, so references taken through either one are
    // counted together.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult initialize(FUnknown* context) override { return ComponentBase::initialize(context); }
    tresult terminate() override;

    tresult getControllerClassId(TUID classId) override;
    tresult setIoMode(IoMode mode) override;
    int32 getBusCount(MediaType type, BusDirection dir) override;
    tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override;
    tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) override;
    tresult setActive(TBool state) override;
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;

    void setControllerClass(const FUID& cid) { controllerClass = cid; }
    // The TUID overload wraps the raw 16 bytes in an FUID; getControllerClassId later copies them
    // back out for the host.
    void setControllerClass(const TUID cid) { controllerClass = FUID(cid); }
    const FUID& getControllerClass() const { return controllerClass; }

    // Null when memory runs out.
    AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    // Works like addAudioInput but appends to audioOutputs. The defaults give a main bus with
    // default-active flags, though the bus's own active state still starts false.
    AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType busType = kMain,
                             int32 flags = BusInfo::kDefaultActive);
    AudioBus* getAudioInput(int32 index);
    AudioBus* getAudioOutput(int32 index);
    void removeAudioBusses();

protected:
    // Maps kAudio with kInput or kOutput to the matching vector and anything else to null; every
    // bus query goes through it.
    std::vector<AudioBus>* audioBusses(MediaType type, BusDirection dir);

    FUID controllerClass;
    std::vector<AudioBus> audioInputs;
    std::vector<AudioBus> audioOutputs;
};

class AudioEffect : public Component, public IAudioProcessor {
public:
    AudioEffect();
    ~AudioEffect() override = default;

    FClassID isA() const override { return getFClassID(); }
    bool isA(FClassID name) const override { return isTypeOf(name, false); }
    bool isTypeOf(FClassID name, bool askBaseClass = true) const override
    {
        // The same chain one level up: "AudioEffect" is compared first, then Component and its
        // bases.
        return classIDsEqual(name, getFClassID()) || (askBaseClass && Component::isTypeOf(name, true));
    }
    static FClassID getFClassID() { return "AudioEffect"; }

    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // Sets the first numIns input and numOuts output buses; false when there are not that many.
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override;
    tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override;
    tresult canProcessSampleSize(int32 symbolicSampleSize) override;
    // No added latency is reported, and getTailSamples answers kNoTail.
    uint32 getLatencySamples() override { return 0; }
    tresult setupProcessing(ProcessSetup& setup) override;
    tresult setProcessing(TBool state) override;
    tresult process(ProcessData& data) override;
    uint32 getTailSamples() override { return kNoTail; }

protected:
    // Holds the setup from the last setupProcessing call whose sample size passed the check, or
    // the constructor's defaults before any such call.
    ProcessSetup processSetup;
};

} // namespace Vst
} // namespace Steinberg
