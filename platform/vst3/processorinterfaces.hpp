// The audio side: component, audio processor, per-block data and the host queues.
#pragma once

#include "platform/vst3/factoryinterfaces.hpp"
#include "platform/vst3/stream.hpp"
#include "platform/vst3/vsttypes.hpp"

namespace Steinberg {
namespace Vst {

// Describes one bus for getBusInfo: its media and direction, channel count, a 128-unit name, its
// type and flags.
struct BusInfo {
    // The flags are single bits that combine, so 3 means default active and control voltage.
    enum BusFlags : uint32 { kDefaultActive = 1 << 0, kIsControlVoltage = 1 << 1 };

    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;
};

// Names one channel of one bus within a media type.
struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

// The settings handed to setupProcessing: process mode, sample size, the largest block the host
// will pass, and the sample rate.
struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

// Buffers for one bus in one block.
struct AudioBusBuffers {
    int32 numChannels;
    // One bit per channel, so bit 2 set marks channel 2 as silent; 64 bits cover channels 0 to 63.
    uint64 silenceFlags;
    // Only one pointer is stored. Which member applies follows the symbolicSampleSize in
    // ProcessData.
    union {
        Sample32** channelBuffers32;
        Sample64** channelBuffers64;
    };
};

struct Chord {
    uint8 keyNote;
    uint8 rootNote;
    // The low 12 bits hold the mask and the top 4 are reserved, as kChordMask 0x0FFF and
    // kReservedMask 0xF000 split the 16 bits.
    int16 chordMask;
    enum Masks { kChordMask = 0x0FFF, kReservedMask = 0xF000 };
};

struct FrameRate {
    // Pull-down and drop-frame are separate bits and may both be set.
    enum FrameRateFlags : uint32 { kPullDownRate = 1 << 0, kDropRate = 1 << 1 };
    uint32 framesPerSecond;
    uint32 flags;
};

// The host's transport and timing for one block. A field counts only when the matching bit in
// state is set, so tempo needs kTempoValid.
struct ProcessContext {
    // The enumerators are listed out of numeric order, but each is a distinct power of two, so
    // several combine in state.
    enum StatesAndFlags : uint32 {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kContTimeValid = 1 << 17,
        kProjectTimeMusicValid = 1 << 9,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTempoValid = 1 << 10,
        kTimeSigValid = 1 << 13,
        kChordValid = 1 << 18,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
    };

    uint32 state;
    double sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime;
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo;
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes;
    FrameRate frameRate;
    int32 samplesToNextClock;
};

// An event as the host's list carries it; the bodies are not interpreted here, so the
// union is kept as raw storage of the right size and alignment.
struct Event {
    // Bits 14 and 15 are left for the user; bit 0 marks a live event.
    enum EventFlags : uint16 { kIsLive = 1 << 0, kUserReserved1 = 1 << 14, kUserReserved2 = 1 << 15 };

    int32 busIndex;
    int32 sampleOffset;
    TQuarterNotes ppqPosition;
    uint16 flags;
    uint16 type;
    union {
        // Only the 24 raw bytes are used here. The int64 member gives the union 8-byte alignment.
        uint8 body[24];
        int64 bodyAlignment;
    };
};

// Holds one parameter's points across a block, each a sample offset with a value. addPoint reports
// the new point's position through index.
class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;

    static constexpr InterfaceID iid{0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA};
};

// A list of value queues, one per parameter id. addParameterData reports its queue's position
// through index.
class IParameterChanges : public FUnknown {
public:
    virtual int32 getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32 index) = 0;
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;

    static constexpr InterfaceID iid{0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D};
};

// Events are copied in and out by value through Event references.
class IEventList : public FUnknown {
public:
    virtual int32 getEventCount() = 0;
    virtual tresult getEvent(int32 index, Event& e) = 0;
    virtual tresult addEvent(Event& e) = 0;

    static constexpr InterfaceID iid{0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44};
};

// Everything one process call receives. numInputs and numOutputs count the AudioBusBuffers behind
// inputs and outputs, and numSamples is this block's length.
struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

// The component side of a plug-in: its buses, activation and saved state, and the class id of its
// edit controller.
class IComponent : public IPluginBase {
public:
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(IoMode mode) = 0;
    virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    // State is read from and written to a host byte stream.
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;

    static constexpr InterfaceID iid{0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802};
};

// The real-time side: bus arrangements, supported sample sizes, latency and tail, and the
// per-block process call.
class IAudioProcessor : public FUnknown {
public:
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                       SpeakerArrangement* outputs, int32 numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 getLatencySamples() = 0;
    // Receives the ProcessSetup described above.
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;

    static constexpr InterfaceID iid{0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D};
};

// Lets a processor tell the host which ProcessContext fields it needs.
class IProcessContextRequirements : public FUnknown {
public:
    enum Flags : uint32 {
        // The flags combine, so a result of 0x41 asks for system time (bit 0) and tempo (bit 6).
        kNeedSystemTime = 1 << 0,
        kNeedContinousTimeSamples = 1 << 1,
        kNeedProjectTimeMusic = 1 << 2,
        kNeedBarPositionMusic = 1 << 3,
        kNeedCycleMusic = 1 << 4,
        kNeedSamplesToNextClock = 1 << 5,
        kNeedTempo = 1 << 6,
        kNeedTimeSignature = 1 << 7,
        kNeedChord = 1 << 8,
        kNeedFrameRate = 1 << 9,
        kNeedTransportState = 1 << 10,
    };
    virtual uint32 getProcessContextRequirements() = 0;

    static constexpr InterfaceID iid{0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0};
};

} // namespace Vst
} // namespace Steinberg
