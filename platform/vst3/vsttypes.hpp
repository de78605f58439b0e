// Types and constants of the Steinberg::Vst namespace used across the layer.
#pragma once

#include "platform/vst3/base.hpp"

namespace Steinberg {
namespace Vst {

using TChar = char16;
using String128 = TChar[128];
using CString = const char8*;
using ParamID = uint32;
using ParamValue = double;
using Speaker = uint64;
using SpeakerArrangement = uint64;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using TSamples = int64;
using TQuarterNotes = double;
using UnitID = int32;
using ProgramListID = int32;
using CtrlNumber = int16;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using KnobMode = int32;

// All 32 bits set, the largest ParamID, used to mean that no parameter is meant.
static constexpr ParamID kNoParamId = 0xFFFFFFFF;
static constexpr UnitID kRootUnitId = 0;
// A unit with -1 as its parent has no parent; kRootUnitId 0 is the top unit.
static constexpr UnitID kNoParentUnitId = -1;
static constexpr ProgramListID kNoProgramListId = -1;

enum MediaTypes : int32 { kAudio = 0, kEvent = 1, kNumMediaTypes = 2 };
enum BusDirections : int32 { kInput = 0, kOutput = 1 };
enum BusTypes : int32 { kMain = 0, kAux = 1 };
enum IoModes : int32 { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };
enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };
enum KnobModes : int32 { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };

static constexpr uint32 kNoTail = 0;
// The largest uint32; kNoTail 0 means the output stops with the input.
static constexpr uint32 kInfiniteTail = 0xFFFFFFFF;

// Class flags of an audio module's class info.
enum ComponentFlags : uint32 { kDistributable = 1 << 0, kSimpleModeSupported = 1 << 1 };

// Single bits, so several changes can be reported together in one restart call:
// kParamValuesChanged | kLatencyChanged = 4 | 8 = 12.
enum RestartFlags : int32 {
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
    kNoteExpressionChanged = 1 << 6,
    kIoTitlesChanged = 1 << 7,
    kPrefetchableSupportChanged = 1 << 8,
    kRoutingInfoChanged = 1 << 9,
    kKeyswitchChanged = 1 << 10,
    kParamIDMappingChanged = 1 << 11,
};

static constexpr Speaker kSpeakerL = 1 << 0;
static constexpr Speaker kSpeakerR = 1 << 1;
// Bit 19, so the mono arrangement is a single speaker bit rather than L or R.
static constexpr Speaker kSpeakerM = 1 << 19;

namespace SpeakerArr {
static constexpr SpeakerArrangement kEmpty = 0;
static constexpr SpeakerArrangement kMono = kSpeakerM;
// 1 | 2 = 3, the left and right speaker bits together.
static constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;
} // namespace SpeakerArr

namespace ViewType {
static constexpr CString kEditor = "editor";
} // namespace ViewType

namespace PlugType {
static constexpr CString kFx = "Fx";
// A category and its subcategory are joined with "|" in one string.
static constexpr CString kFxReverb = "Fx|Reverb";
static constexpr CString kStereo = "Stereo";
} // namespace PlugType

} // namespace Vst
} // namespace Steinberg

// Categories of the two class kinds a factory lists.
#define kVstAudioEffectClass "Audio Module Class"
// The category string given to the factory's class entry for the controller, next to
// kVstAudioEffectClass for the processing class.
#define kVstComponentControllerClass "Component Controller Class"
// The SDK version string reported in the factory's class information.
#define kVstVersionString "VST 3.6.14"
