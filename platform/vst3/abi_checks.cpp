// Compile-time checks of every record layout and interface id against the binary
// interface that hosts were built with. A failure here means hosts would misread us.
#include "platform/vst3/controllerinterfaces.hpp"
#include "platform/vst3/factoryinterfaces.hpp"
#include "platform/vst3/processorinterfaces.hpp"
#include "platform/vst3/viewinterfaces.hpp"

#include <cstddef>
#include <type_traits>

namespace Steinberg {
namespace {

// Runs at compile time inside static_assert. Each stored byte is cast to unsigned char first
// because char8 is plain char, which GCC on x86-64 makes signed. Without the cast, a byte such as
// 0xC0 would read as negative and never equal the expected byte.
constexpr bool idIs(const InterfaceID& id, const unsigned char (&expected)[16])
{
    for (int i = 0; i < 16; ++i)
        if (static_cast<unsigned char>(id.bytes[i]) != expected[i])
            return false;
    return true;
}

#define BRIMLARK_ID(I, ...) \
    static_assert(idIs(I::iid, {__VA_ARGS__}), #I " has the wrong interface id")

// The expected bytes are each iid's four words written most significant byte first, matching how
// InterfaceID stores them. For FUnknown, the word 0xC0000000 becomes C0 00 00 00 at positions 8 to
// 11, and 0x00000046 ends with 46 at position 15.
BRIMLARK_ID(FUnknown, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
BRIMLARK_ID(IPluginBase, 0x22, 0x88, 0x8D, 0xDB, 0x15, 0x6E, 0x45, 0xAE, 0x83, 0x58, 0xB3, 0x48, 0x08, 0x19, 0x06, 0x25);
BRIMLARK_ID(IPluginFactory, 0x7A, 0x4D, 0x81, 0x1C, 0x52, 0x11, 0x4A, 0x1F, 0xAE, 0xD9, 0xD2, 0xEE, 0x0B, 0x43, 0xBF, 0x9F);
BRIMLARK_ID(IPluginFactory2, 0x00, 0x07, 0xB6, 0x50, 0xF2, 0x4B, 0x4C, 0x0B, 0xA4, 0x64, 0xED, 0xB9, 0xF0, 0x0B, 0x2A, 0xBB);
BRIMLARK_ID(IPluginFactory3, 0x45, 0x55, 0xA2, 0xAB, 0xC1, 0x23, 0x4E, 0x57, 0x9B, 0x12, 0x29, 0x10, 0x36, 0x87, 0x89, 0x31);
BRIMLARK_ID(IBStream, 0xC3, 0xBF, 0x6E, 0xA2, 0x30, 0x99, 0x47, 0x52, 0x9B, 0x6B, 0xF9, 0x90, 0x1E, 0xE3, 0x3E, 0x9B);
BRIMLARK_ID(Vst::IComponent, 0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01, 0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02);
BRIMLARK_ID(Vst::IAudioProcessor, 0x42, 0x04, 0x3F, 0x99, 0xB7, 0xDA, 0x45, 0x3C, 0xA5, 0x69, 0xE7, 0x9D, 0x9A, 0xAE, 0xC3, 0x3D);
BRIMLARK_ID(Vst::IProcessContextRequirements, 0x2A, 0x65, 0x43, 0x03, 0xEF, 0x76, 0x4E, 0x3D, 0x95, 0xB5, 0xFE, 0x83, 0x73, 0x0E, 0xF6, 0xD0);
BRIMLARK_ID(Vst::IEditController, 0xDC, 0xD7, 0xBB, 0xE3, 0x77, 0x42, 0x44, 0x8D, 0xA8, 0x74, 0xAA, 0xCC, 0x97, 0x9C, 0x75, 0x9E);
BRIMLARK_ID(Vst::IEditController2, 0x7F, 0x4E, 0xFE, 0x59, 0xF3, 0x20, 0x49, 0x67, 0xAC, 0x27, 0xA3, 0xAE, 0xAF, 0xB6, 0x30, 0x38);
BRIMLARK_ID(Vst::IMidiMapping, 0xDF, 0x0F, 0xF9, 0xF7, 0x49, 0xB7, 0x46, 0x69, 0xB6, 0x3A, 0xB7, 0x32, 0x7A, 0xDB, 0xF5, 0xE5);
BRIMLARK_ID(Vst::IConnectionPoint, 0x70, 0xA4, 0x15, 0x6F, 0x6E, 0x6E, 0x40, 0x26, 0x98, 0x91, 0x48, 0xBF, 0xAA, 0x60, 0xD8, 0xD1);
BRIMLARK_ID(Vst::IMessage, 0x93, 0x6F, 0x03, 0x3B, 0xC6, 0xC0, 0x47, 0xDB, 0xBB, 0x08, 0x82, 0xF8, 0x13, 0xC1, 0xE6, 0x13);
BRIMLARK_ID(Vst::IAttributeList, 0x1E, 0x5F, 0x0A, 0xEB, 0xCC, 0x7F, 0x45, 0x33, 0xA2, 0x54, 0x40, 0x11, 0x38, 0xAD, 0x5E, 0xE4);
BRIMLARK_ID(Vst::IComponentHandler, 0x93, 0xA0, 0xBE, 0xA3, 0x0B, 0xD0, 0x45, 0xDB, 0x8E, 0x89, 0x0B, 0x0C, 0xC1, 0xE4, 0x6A, 0xC6);
BRIMLARK_ID(Vst::IComponentHandler2, 0xF0, 0x40, 0xB4, 0xB3, 0xA3, 0x60, 0x45, 0xEC, 0xAB, 0xCD, 0xC0, 0x45, 0xB4, 0xD5, 0xA2, 0xCC);
BRIMLARK_ID(Vst::IComponentHandler3, 0x69, 0xF1, 0x16, 0x17, 0xD2, 0x6B, 0x40, 0x0D, 0xA4, 0xB6, 0xB9, 0x64, 0x7B, 0x6E, 0xBB, 0xAB);
BRIMLARK_ID(Vst::IContextMenu, 0x2E, 0x93, 0xC8, 0x63, 0x0C, 0x9C, 0x45, 0x88, 0x97, 0xDB, 0xEC, 0xF5, 0xAD, 0x17, 0x81, 0x7D);
BRIMLARK_ID(Vst::IContextMenuTarget, 0x3C, 0xDF, 0x2E, 0x75, 0x85, 0xD3, 0x41, 0x44, 0xBF, 0x86, 0xD3, 0x6B, 0xD7, 0xC4, 0x89, 0x4D);
BRIMLARK_ID(Vst::IParameterChanges, 0xA4, 0x77, 0x96, 0x63, 0x0B, 0xB6, 0x4A, 0x56, 0xB4, 0x43, 0x84, 0xA8, 0x46, 0x6F, 0xEB, 0x9D);
BRIMLARK_ID(Vst::IParamValueQueue, 0x01, 0x26, 0x3A, 0x18, 0xED, 0x07, 0x4F, 0x6F, 0x98, 0xC9, 0xD3, 0x56, 0x46, 0x86, 0xF9, 0xBA);
BRIMLARK_ID(Vst::IEventList, 0x3A, 0x2C, 0x42, 0x14, 0x34, 0x63, 0x49, 0xFE, 0xB2, 0xC4, 0xF3, 0x97, 0xB9, 0x69, 0x5A, 0x44);
BRIMLARK_ID(IPlugView, 0x5B, 0xC3, 0x25, 0x07, 0xD0, 0x60, 0x49, 0xEA, 0xA6, 0x15, 0x1B, 0x52, 0x2B, 0x75, 0x5B, 0x29);
BRIMLARK_ID(IPlugFrame, 0x36, 0x7F, 0xAF, 0x01, 0xAF, 0xA9, 0x46, 0x93, 0x8D, 0x4D, 0xA2, 0xA0, 0xED, 0x08, 0x82, 0xA3);
BRIMLARK_ID(IPlugViewContentScaleSupport, 0x65, 0xED, 0x96, 0x90, 0x8A, 0xC4, 0x45, 0x25, 0x8A, 0xAD, 0xEF, 0x7A, 0x72, 0xEA, 0x70, 0x3F);
BRIMLARK_ID(Linux::IRunLoop, 0x18, 0xC3, 0x53, 0x66, 0x97, 0x76, 0x4F, 0x1A, 0x9C, 0x5B, 0x83, 0x85, 0x7A, 0x87, 0x13, 0x89);
BRIMLARK_ID(Linux::IEventHandler, 0x56, 0x1E, 0x65, 0xC9, 0x13, 0xA0, 0x49, 0x6F, 0x81, 0x3A, 0x2C, 0x35, 0x65, 0x4D, 0x79, 0x83);
BRIMLARK_ID(Linux::ITimerHandler, 0x10, 0xBD, 0xD9, 0x4F, 0x41, 0x42, 0x47, 0x74, 0x82, 0x1F, 0xAD, 0x8F, 0xEC, 0xA7, 0x2C, 0xA9);
BRIMLARK_ID(Vst::IHostApplication, 0x58, 0xE5, 0x95, 0xCC, 0xDB, 0x2D, 0x49, 0x69, 0x8B, 0x6A, 0xAF, 0x8C, 0x36, 0xA6, 0x64, 0xE5);

#undef BRIMLARK_ID

// Size and alignment are checked together, because a record with the right size but a different
// alignment would still be placed differently inside arrays and enclosing records.
#define BRIMLARK_LAYOUT(T, size, align) \
    static_assert(sizeof(T) == (size) && alignof(T) == (align), #T " has the wrong size or alignment")
// offsetof gives the byte position a host reads each field from. Checking each field names the
// moved member, instead of reporting only a wrong total size.
#define BRIMLARK_AT(T, field, offset) static_assert(offsetof(T, field) == (offset), #T "::" #field " is misplaced")

BRIMLARK_LAYOUT(TUID, 16, 1);
// Four 4-byte coordinates in the order left, top, right, bottom, so each offset is the previous
// one plus 4.
BRIMLARK_LAYOUT(ViewRect, 16, 4);
BRIMLARK_AT(ViewRect, left, 0);
BRIMLARK_AT(ViewRect, top, 4);
BRIMLARK_AT(ViewRect, right, 8);
BRIMLARK_AT(ViewRect, bottom, 12);

// The offsets give the text widths: vendor spans 0 to 64, url 64 to 320 and email 320 to 448, so
// they hold 64, 256 and 128 chars. The 4-byte flags at 448 end the record at 452.
BRIMLARK_LAYOUT(PFactoryInfo, 452, 4);
BRIMLARK_AT(PFactoryInfo, vendor, 0);
BRIMLARK_AT(PFactoryInfo, url, 64);
BRIMLARK_AT(PFactoryInfo, email, 320);
BRIMLARK_AT(PFactoryInfo, flags, 448);

// cid takes 16 bytes and the 4-byte cardinality ends at 20. category spans 20 to 52 (32 chars) and
// name spans 52 to 116 (64 chars), with no padding anywhere.
BRIMLARK_LAYOUT(PClassInfo, 116, 4);
BRIMLARK_AT(PClassInfo, cid, 0);
BRIMLARK_AT(PClassInfo, cardinality, 16);
BRIMLARK_AT(PClassInfo, category, 20);
BRIMLARK_AT(PClassInfo, name, 52);

// The first four fields match PClassInfo, then classFlags sits at 116. subCategories spans 120 to
// 248 (128 chars), and vendor, version and sdkVersion take 64 chars each, ending at 440.
BRIMLARK_LAYOUT(PClassInfo2, 440, 4);
BRIMLARK_AT(PClassInfo2, cid, 0);
BRIMLARK_AT(PClassInfo2, cardinality, 16);
BRIMLARK_AT(PClassInfo2, category, 20);
BRIMLARK_AT(PClassInfo2, name, 52);
BRIMLARK_AT(PClassInfo2, classFlags, 116);
BRIMLARK_AT(PClassInfo2, subCategories, 120);
BRIMLARK_AT(PClassInfo2, vendor, 248);
BRIMLARK_AT(PClassInfo2, version, 312);
BRIMLARK_AT(PClassInfo2, sdkVersion, 376);

// cid, cardinality and category stay as in PClassInfo. name and each later string take 128 bytes,
// so name spans 52 to 180 and sdkVersion ends at 696.
BRIMLARK_LAYOUT(PClassInfoW, 696, 4);
BRIMLARK_AT(PClassInfoW, cid, 0);
BRIMLARK_AT(PClassInfoW, cardinality, 16);
BRIMLARK_AT(PClassInfoW, category, 20);
BRIMLARK_AT(PClassInfoW, name, 52);
BRIMLARK_AT(PClassInfoW, classFlags, 180);
BRIMLARK_AT(PClassInfoW, subCategories, 184);
BRIMLARK_AT(PClassInfoW, vendor, 312);
BRIMLARK_AT(PClassInfoW, version, 440);
BRIMLARK_AT(PClassInfoW, sdkVersion, 568);

using namespace Vst;

// 128 char16 units at 2 bytes each; the alignment of 2 comes from char16_t.
BRIMLARK_LAYOUT(String128, 256, 2);

// The three 4-byte fields end at 12, so 4 padding bytes put the double sampleRate on its 8-byte
// boundary at 16, giving a size of 24.
BRIMLARK_LAYOUT(ProcessSetup, 24, 8);
BRIMLARK_AT(ProcessSetup, processMode, 0);
BRIMLARK_AT(ProcessSetup, symbolicSampleSize, 4);
BRIMLARK_AT(ProcessSetup, maxSamplesPerBlock, 8);
BRIMLARK_AT(ProcessSetup, sampleRate, 16);

// channelBuffers32 and channelBuffers64 share offset 16, so they overlay one pointer slot.
// numChannels at 0 is followed by 4 padding bytes before silenceFlags at 8.
BRIMLARK_LAYOUT(AudioBusBuffers, 24, 8);
BRIMLARK_AT(AudioBusBuffers, numChannels, 0);
BRIMLARK_AT(AudioBusBuffers, silenceFlags, 8);
BRIMLARK_AT(AudioBusBuffers, channelBuffers32, 16);
BRIMLARK_AT(AudioBusBuffers, channelBuffers64, 16);

// The three counts end at 20, so inputs moves to 24. The seven 8-byte pointers from inputs through
// processContext then end the record at 80.
BRIMLARK_LAYOUT(ProcessData, 80, 8);
BRIMLARK_AT(ProcessData, processMode, 0);
BRIMLARK_AT(ProcessData, symbolicSampleSize, 4);
BRIMLARK_AT(ProcessData, numSamples, 8);
BRIMLARK_AT(ProcessData, numInputs, 12);
BRIMLARK_AT(ProcessData, numOutputs, 16);
BRIMLARK_AT(ProcessData, inputs, 24);
BRIMLARK_AT(ProcessData, outputs, 32);
BRIMLARK_AT(ProcessData, inputParameterChanges, 40);
BRIMLARK_AT(ProcessData, outputParameterChanges, 48);
BRIMLARK_AT(ProcessData, inputEvents, 56);
BRIMLARK_AT(ProcessData, outputEvents, 64);
BRIMLARK_AT(ProcessData, processContext, 72);

BRIMLARK_LAYOUT(Chord, 4, 2);
BRIMLARK_AT(Chord, keyNote, 0);
BRIMLARK_AT(Chord, rootNote, 1);
BRIMLARK_AT(Chord, chordMask, 2);
BRIMLARK_LAYOUT(FrameRate, 8, 4);
BRIMLARK_AT(FrameRate, framesPerSecond, 0);
BRIMLARK_AT(FrameRate, flags, 4);

// Padding after state puts sampleRate at 8. chord at 88 and smpteOffsetSubframes at 92 fill the
// bytes before frameRate at 96, and samplesToNextClock at 104 ends the record at 112.
BRIMLARK_LAYOUT(ProcessContext, 112, 8);
BRIMLARK_AT(ProcessContext, state, 0);
BRIMLARK_AT(ProcessContext, sampleRate, 8);
BRIMLARK_AT(ProcessContext, projectTimeSamples, 16);
BRIMLARK_AT(ProcessContext, systemTime, 24);
BRIMLARK_AT(ProcessContext, continousTimeSamples, 32);
BRIMLARK_AT(ProcessContext, projectTimeMusic, 40);
BRIMLARK_AT(ProcessContext, barPositionMusic, 48);
BRIMLARK_AT(ProcessContext, cycleStartMusic, 56);
BRIMLARK_AT(ProcessContext, cycleEndMusic, 64);
BRIMLARK_AT(ProcessContext, tempo, 72);
BRIMLARK_AT(ProcessContext, timeSigNumerator, 80);
BRIMLARK_AT(ProcessContext, timeSigDenominator, 84);
BRIMLARK_AT(ProcessContext, chord, 88);
BRIMLARK_AT(ProcessContext, smpteOffsetSubframes, 92);
BRIMLARK_AT(ProcessContext, frameRate, 96);
BRIMLARK_AT(ProcessContext, samplesToNextClock, 104);
// Each state bit is checked separately, since a shifted bit would make one flag read as another.
static_assert(ProcessContext::kPlaying == 0x2 && ProcessContext::kCycleActive == 0x4 &&
              ProcessContext::kRecording == 0x8 && ProcessContext::kSystemTimeValid == 0x100 &&
              ProcessContext::kProjectTimeMusicValid == 0x200 && ProcessContext::kTempoValid == 0x400 &&
              ProcessContext::kBarPositionValid == 0x800 && ProcessContext::kCycleValid == 0x1000 &&
              ProcessContext::kTimeSigValid == 0x2000 && ProcessContext::kSmpteValid == 0x4000 &&
              ProcessContext::kClockValid == 0x8000 && ProcessContext::kContTimeValid == 0x20000 &&
              ProcessContext::kChordValid == 0x40000);

// name spans 12 to 268, exactly one 256-byte String128, so busType and flags follow without
// padding.
BRIMLARK_LAYOUT(BusInfo, 276, 4);
BRIMLARK_AT(BusInfo, mediaType, 0);
BRIMLARK_AT(BusInfo, direction, 4);
BRIMLARK_AT(BusInfo, channelCount, 8);
BRIMLARK_AT(BusInfo, name, 12);
BRIMLARK_AT(BusInfo, busType, 268);
BRIMLARK_AT(BusInfo, flags, 272);

BRIMLARK_LAYOUT(RoutingInfo, 12, 4);
BRIMLARK_AT(RoutingInfo, mediaType, 0);
BRIMLARK_AT(RoutingInfo, busIndex, 4);
BRIMLARK_AT(RoutingInfo, channel, 8);

// Three 256-byte strings follow the 4-byte id: title 4 to 260, shortTitle 260 to 516 and units 516
// to 772. stepCount ends at 776, already a multiple of 8, so the double default value needs no
// padding.
BRIMLARK_LAYOUT(ParameterInfo, 792, 8);
BRIMLARK_AT(ParameterInfo, id, 0);
BRIMLARK_AT(ParameterInfo, title, 4);
BRIMLARK_AT(ParameterInfo, shortTitle, 260);
BRIMLARK_AT(ParameterInfo, units, 516);
BRIMLARK_AT(ParameterInfo, stepCount, 772);
BRIMLARK_AT(ParameterInfo, defaultNormalizedValue, 776);
BRIMLARK_AT(ParameterInfo, unitId, 784);
BRIMLARK_AT(ParameterInfo, flags, 788);
static_assert(ParameterInfo::kCanAutomate == 0x1 && ParameterInfo::kIsReadOnly == 0x2 &&
              ParameterInfo::kIsWrapAround == 0x4 && ParameterInfo::kIsList == 0x8 &&
              ParameterInfo::kIsHidden == 0x10 && ParameterInfo::kIsProgramChange == 0x8000 &&
              ParameterInfo::kIsBypass == 0x10000);

// A 256-byte name is followed by the 4-byte tag at 256 and flags at 260, ending at 264.
BRIMLARK_LAYOUT(IContextMenuItem, 264, 4);
BRIMLARK_AT(IContextMenuItem, name, 0);
BRIMLARK_AT(IContextMenuItem, tag, 256);
BRIMLARK_AT(IContextMenuItem, flags, 260);
static_assert(IContextMenuItem::kIsGroupStart == 0xA && IContextMenuItem::kIsGroupEnd == 0x11);

// flags and type are 2-byte fields at 16 and 18, and body starts at 24 after 4 padding bytes.
BRIMLARK_LAYOUT(Event, 48, 8);
BRIMLARK_AT(Event, busIndex, 0);
BRIMLARK_AT(Event, sampleOffset, 4);
BRIMLARK_AT(Event, ppqPosition, 8);
BRIMLARK_AT(Event, flags, 16);
BRIMLARK_AT(Event, type, 18);
BRIMLARK_AT(Event, body, 24);

// AudioBus::getChannelCount counts set bits, so these values give 2 channels for stereo and 1 for
// mono.
static_assert(SpeakerArr::kStereo == 0x3 && SpeakerArr::kMono == 0x80000);
static_assert(BusInfo::kDefaultActive == 1 && kDistributable == 1);
static_assert(PFactoryInfo::kUnicode == 16 && PClassInfo::kManyInstances == 0x7FFFFFFF);

// An interface is one vtable pointer and nothing else.
static_assert(sizeof(Vst::IComponent) == 8 && sizeof(Vst::IEditController) == 8 && sizeof(IPlugView) == 8);
// Pins the aliases from base.hpp to exact built-in types, so a changed alias fails here rather
// than silently shifting the 8-byte fields checked above.
static_assert(std::is_same_v<int64, long> && std::is_same_v<int8, char> && std::is_same_v<TBool, unsigned char>);

#undef BRIMLARK_LAYOUT
#undef BRIMLARK_AT

} // namespace
} // namespace Steinberg
