// The layer as a host sees it: every call goes through an interface id and a vtable
// slot number taken from the binary interface, never through the layer's headers.
#include "platform/vst3/pluginfactory.hpp"
#include "tests/vst3/rawabi.hpp"
#include "tests/vst3/rawhost.hpp"
#include "tests/vst3/testobjects.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;
using Vst::BusInfo;
using Vst::ParameterInfo;
using Vst::ProcessSetup;

namespace {

// Results as plain integers, the way the raw slot calls return them.
constexpr int kOk = 0, kFalse = 1, kNotImpl = 3, kInternal = 4, kNoIface = -1;

// Counts calls of the two test create functions; reset in SetUp and per case.
int creations = 0;
// Throws, so a result from createInstance shows the factory caught the exception instead of
// letting it escape.
FUnknown* createThrowing(void*)
{
    ++creations;
    throw std::runtime_error("refused");
}
FUnknown* createNull(void*)
{
    ++creations;
    return nullptr;
}

constexpr FUID throwingClass{1, 2, 3, 4};
constexpr FUID nullClass{5, 6, 7, 8};

// Builds a class entry with the many-instances cardinality and fixed version strings, which the
// wide class info test reads back as UTF-16.
PClassInfo2 classInfo(const FUID& cid, const char* category, const char* name, uint32 flags, const char* subCategories)
{
    PClassInfo2 info{};
    cid.toTUID(info.cid);
    info.cardinality = PClassInfo::kManyInstances;
    std::strcpy(info.category, category);
    std::strcpy(info.name, name);
    info.classFlags = flags;
    std::strcpy(info.subCategories, subCategories);
    std::strcpy(info.version, "0.1.0.0");
    std::strcpy(info.sdkVersion, "VST 3.6.14");
    return info;
}

// Copies a zero-terminated UTF-16 field into a string so it can be compared.
std::u16string text(const char16_t* s)
{
    return std::u16string(s);
}

// Registers four classes: a working effect and controller, one whose create function throws and
// one whose create function returns null.
class HostView : public ::testing::Test {
protected:
    void SetUp() override
    {
        PFactoryInfo info{};
        std::strcpy(info.vendor, "Tester");
        std::strcpy(info.email, "tester@example.org");
        factory = new CPluginFactory(info);
        const PClassInfo2 effect =
            classInfo(testobjects::effectClass, kVstAudioEffectClass, "Effect", Vst::kDistributable, "Fx|Reverb");
        const PClassInfo2 controller =
            classInfo(testobjects::controllerClass, kVstComponentControllerClass, "EffectController", 0, "");
        const PClassInfo2 throwing = classInfo(throwingClass, kVstAudioEffectClass, "Throwing", 0, "");
        const PClassInfo2 null = classInfo(nullClass, kVstAudioEffectClass, "Null", 0, "");
        ASSERT_TRUE(factory->registerClass(&effect, testobjects::Effect::create));
        ASSERT_TRUE(factory->registerClass(&controller, testobjects::Controller::create));
        ASSERT_TRUE(factory->registerClass(&throwing, createThrowing));
        ASSERT_TRUE(factory->registerClass(&null, createNull));
        // The query adds a reference, so after the release below the host's face holds the only
        // one and TearDown's release must reach zero.
        host = rawabi::query(static_cast<IPluginFactory*>(factory), rawabi::IPluginFactory3);
        ASSERT_NE(host, nullptr);
        factory->release();  // the host's query holds the factory now
        // The counters are globals shared by all tests, so each test starts from zero.
        testobjects::effectsDeleted = testobjects::controllersDeleted = 0;
        creations = 0;
    }
    void TearDown() override { EXPECT_EQ(rawabi::release(host), 0u); }

    // Slot 6 of IPluginFactory is createInstance. The output is preset to a non-null value so a
    // failure is seen to write null.
    int create(const FUID& cid, const rawabi::Iid& iid, void** obj)
    {
        *obj = reinterpret_cast<void*>(1);
        return rawabi::call<int>(host, 6, static_cast<const char*>(cid), iid.get(), obj);
    }

    CPluginFactory* factory = nullptr;
    void* host = nullptr;  // the factory's IPluginFactory3 face
};

TEST_F(HostView, FactoryListsItsClassesInAllThreeForms)
{
    PFactoryInfo info{};
    // Slots 3, 4 and 5 are getFactoryInfo, countClasses and getClassInfo; four classes were
    // registered in SetUp.
    ASSERT_EQ(rawabi::call<int>(host, 3, &info), kOk);
    EXPECT_STREQ(info.vendor, "Tester");
    EXPECT_EQ(info.flags & PFactoryInfo::kUnicode, PFactoryInfo::kUnicode);
    ASSERT_EQ(rawabi::call<int>(host, 4), 4);

    PClassInfo basic{};
    ASSERT_EQ(rawabi::call<int>(host, 5, 0, &basic), kOk);
    EXPECT_EQ(std::memcmp(basic.cid, testobjects::effectClass.toTUID(), 16), 0);
    EXPECT_STREQ(basic.category, "Audio Module Class");
    // 0x7FFFFFFF is the value of kManyInstances as the raw field holds it.
    EXPECT_EQ(basic.cardinality, 0x7FFFFFFF);

    PClassInfo2 second{};
    // Slot 7 is getClassInfo2, index 1 is the controller registered second.
    ASSERT_EQ(rawabi::call<int>(host, 7, 1, &second), kOk);
    EXPECT_STREQ(second.category, "Component Controller Class");
    EXPECT_STREQ(second.name, "EffectController");
    EXPECT_EQ(second.classFlags, 0u);

    PClassInfoW wide{};
    // Slot 8 is getClassInfoUnicode: narrow names are widened, classFlags 1 is kDistributable, and
    // vendor is empty because classInfo never sets it.
    ASSERT_EQ(rawabi::call<int>(host, 8, 0, &wide), kOk);
    EXPECT_EQ(text(wide.name), u"Effect");
    EXPECT_EQ(text(wide.version), u"0.1.0.0");
    EXPECT_EQ(text(wide.sdkVersion), u"VST 3.6.14");
    EXPECT_STREQ(wide.subCategories, "Fx|Reverb");
    EXPECT_EQ(wide.classFlags, 1u);
    EXPECT_EQ(text(wide.vendor), u"");

    // -1 and 4 are just outside the valid indices 0 to 3.
    for (int bad : {-1, 4})
        EXPECT_NE(rawabi::call<int>(host, 8, bad, &wide), kOk) << bad;
}

TEST_F(HostView, FactoryAnswersItsInterfacesOnOneCount)
{
    // Each query adds one reference on top of the host's, so each release returns 1.
    for (const rawabi::Iid* iid : {&rawabi::FUnknown, &rawabi::IPluginFactory, &rawabi::IPluginFactory2}) {
        void* face = rawabi::query(host, *iid);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(rawabi::release(face), 1u);
    }
    EXPECT_EQ(rawabi::query(host, rawabi::IComponent), nullptr);
}

TEST_F(HostView, CreatedInstanceHoldsExactlyTheReferenceAskedFor)
{
    void* component = nullptr;
    // The new component holds the single reference handed to the caller.
    ASSERT_EQ(create(testobjects::effectClass, rawabi::IComponent, &component), kOk);
    ASSERT_NE(component, nullptr);
    void* processor = rawabi::query(component, rawabi::IAudioProcessor);
    ASSERT_NE(processor, nullptr);
    // The processor interface is a different base sub-object, but it shares one count with the
    // component: releasing it returns 1 and deletes nothing, while releasing the component reaches
    // zero and deletes the effect once.
    EXPECT_NE(processor, component);  // a different base sub-object of the same object
    EXPECT_EQ(rawabi::release(processor), 1u);
    EXPECT_EQ(testobjects::effectsDeleted, 0);
    EXPECT_EQ(rawabi::release(component), 0u);
    EXPECT_EQ(testobjects::effectsDeleted, 1);
}

TEST_F(HostView, FailedCreationsLeaveNoObjectBehind)
{
    struct Case {
        FUID cid;
        const rawabi::Iid* iid;
        int result;
        int created;
    };
    // For the unknown class no create function runs. For the effect asked for IEditController, its
    // own create runs, which the creations counter does not track. The throwing and null create
    // functions each run once and give kFalse.
    const Case cases[] = {
        {FUID(9, 9, 9, 9), &rawabi::IComponent, kNoIface, 0},                  // unknown class
        {testobjects::effectClass, &rawabi::IEditController, kNoIface, 0},     // interface not offered
        {throwingClass, &rawabi::IComponent, kFalse, 1},                       // create function throws
        {nullClass, &rawabi::IComponent, kFalse, 1},                           // create function gives nothing
    };
    for (const Case& c : cases) {
        creations = 0;
        testobjects::effectsDeleted = 0;
        void* obj = nullptr;
        EXPECT_EQ(create(c.cid, *c.iid, &obj), c.result);
        EXPECT_EQ(obj, nullptr);
        EXPECT_EQ(creations, c.created);
    }
    // The effect made for an interface it does not offer was deleted again.
    void* obj = nullptr;
    testobjects::effectsDeleted = 0;
    create(testobjects::effectClass, rawabi::IEditController, &obj);
    EXPECT_EQ(testobjects::effectsDeleted, 1);
}

TEST_F(HostView, ComponentThroughItsSlots)
{
    void* component = nullptr;
    ASSERT_EQ(create(testobjects::effectClass, rawabi::IComponent, &component), kOk);
    rawhost::Unknown context;

    // Slots 3 and 4 are initialize and terminate. The component keeps one reference on the
    // context, and a second initialize is refused without taking another.
    ASSERT_EQ(rawabi::call<int>(component, 3, &context), kOk);
    EXPECT_EQ(context.refs, 2);
    EXPECT_EQ(rawabi::call<int>(component, 3, &context), kFalse);  // a second context is refused
    EXPECT_EQ(context.refs, 2);

    char cid[16] = {};
    // Slot 5 is getControllerClassId and slot 6 is setIoMode, which the effect does not implement.
    ASSERT_EQ(rawabi::call<int>(component, 5, cid), kOk);
    EXPECT_EQ(std::memcmp(cid, testobjects::controllerClass.toTUID(), 16), 0);
    EXPECT_EQ(rawabi::call<int>(component, 6, 1), kNotImpl);

    // Slot 7 is getBusCount: one audio bus each way, no event buses.
    EXPECT_EQ(rawabi::call<int>(component, 7, Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ(rawabi::call<int>(component, 7, Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ(rawabi::call<int>(component, 7, Vst::kEvent, Vst::kInput), 0);

    BusInfo bus{};
    // Slot 8 is getBusInfo: the output bus carries no flags, while the input is flagged active by
    // default.
    ASSERT_EQ(rawabi::call<int>(component, 8, Vst::kAudio, Vst::kOutput, 0, &bus), kOk);
    EXPECT_EQ(bus.mediaType, Vst::kAudio);
    EXPECT_EQ(bus.direction, Vst::kOutput);
    EXPECT_EQ(bus.channelCount, 2);
    EXPECT_EQ(text(bus.name), u"StereoOutput");
    EXPECT_EQ(bus.busType, Vst::kMain);
    EXPECT_EQ(bus.flags, 0u);
    ASSERT_EQ(rawabi::call<int>(component, 8, Vst::kAudio, Vst::kInput, 0, &bus), kOk);
    EXPECT_EQ(text(bus.name), u"StereoInput");
    EXPECT_EQ(bus.flags, BusInfo::kDefaultActive);
    // -1 and 1 lie outside the single bus index 0.
    for (int index : {-1, 1})
        EXPECT_NE(rawabi::call<int>(component, 8, Vst::kAudio, Vst::kInput, index, &bus), kOk);

    Vst::RoutingInfo in{}, out{};
    // Slots 9 to 13 are getRoutingInfo, activateBus, setActive, setState and getState. setState is
    // not implemented and reads nothing; getState writes one byte, 'E'.
    EXPECT_EQ(rawabi::call<int>(component, 9, &in, &out), kNotImpl);
    EXPECT_EQ(rawabi::call<int>(component, 10, Vst::kAudio, Vst::kInput, 0, TBool(1)), kOk);
    EXPECT_NE(rawabi::call<int>(component, 10, Vst::kAudio, Vst::kInput, 5, TBool(1)), kOk);
    EXPECT_EQ(rawabi::call<int>(component, 11, TBool(1)), kOk);
    MemoryStream stream;
    EXPECT_EQ(rawabi::call<int>(component, 12, static_cast<IBStream*>(&stream)), kNotImpl);
    EXPECT_TRUE(stream.bytes().empty());
    EXPECT_EQ(rawabi::call<int>(component, 13, static_cast<IBStream*>(&stream)), kOk);
    EXPECT_EQ(stream.bytes(), std::vector<uint8>{'E'});

    // terminate releases the context and removes the buses, so the input bus count drops to 0.
    EXPECT_EQ(rawabi::call<int>(component, 4), kOk);
    EXPECT_EQ(context.refs, 1);
    EXPECT_EQ(rawabi::call<int>(component, 7, Vst::kAudio, Vst::kInput), 0);
    EXPECT_EQ(rawabi::release(component), 0u);
}

TEST_F(HostView, ProcessorThroughItsSlots)
{
    void* processor = nullptr;
    ASSERT_EQ(create(testobjects::effectClass, rawabi::IAudioProcessor, &processor), kOk);
    void* component = rawabi::query(processor, rawabi::IComponent);
    ASSERT_NE(component, nullptr);
    rawhost::Unknown context;
    ASSERT_EQ(rawabi::call<int>(component, 3, &context), kOk);
    // The effect's own setup is read directly; the cast is valid because the object behind this
    // IComponent face is a testobjects::Effect.
    auto* effect = static_cast<testobjects::Effect*>(static_cast<Vst::IComponent*>(component));

    // Initialization alone gives the default setup: 44100 Hz, 1024 samples, 32-bit.
    EXPECT_EQ(effect->setup().sampleRate, 44100.0);
    EXPECT_EQ(effect->setup().maxSamplesPerBlock, 1024);
    EXPECT_EQ(effect->setup().symbolicSampleSize, Vst::kSample32);

    uint64 mono = Vst::SpeakerArr::kMono;
    uint64 two[2] = {Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo};
    // Slots 3 and 4 are setBusArrangements and getBusArrangement. This effect accepts mono, and
    // the refused two-bus call leaves mono in place.
    ASSERT_EQ(rawabi::call<int>(processor, 3, &mono, 1, &mono, 1), kOk);
    uint64 arrangement = 0;
    ASSERT_EQ(rawabi::call<int>(processor, 4, Vst::kOutput, 0, &arrangement), kOk);
    EXPECT_EQ(arrangement, Vst::SpeakerArr::kMono);
    EXPECT_EQ(rawabi::call<int>(processor, 3, two, 2, two, 2), kFalse);  // only one bus each way
    ASSERT_EQ(rawabi::call<int>(processor, 4, Vst::kInput, 0, &arrangement), kOk);
    EXPECT_EQ(arrangement, Vst::SpeakerArr::kMono);
    EXPECT_EQ(rawabi::call<int>(processor, 4, Vst::kInput, 1, &arrangement), kFalse);

    // Slots 5, 6 and 10 are canProcessSampleSize, getLatencySamples and getTailSamples; only
    // 32-bit samples are processed.
    EXPECT_EQ(rawabi::call<int>(processor, 5, int(Vst::kSample32)), kOk);
    EXPECT_EQ(rawabi::call<int>(processor, 5, int(Vst::kSample64)), kFalse);
    EXPECT_EQ(rawabi::call<unsigned>(processor, 6), 0u);
    EXPECT_EQ(rawabi::call<unsigned>(processor, 10), 0u);

    ProcessSetup setup{Vst::kOffline, Vst::kSample32, 512, 96000.0};
    // Slot 7 is setupProcessing. The refused 64-bit setup does not overwrite the offline 96000 Hz,
    // 512-sample setup stored before it.
    ASSERT_EQ(rawabi::call<int>(processor, 7, &setup), kOk);
    ProcessSetup wide{Vst::kRealtime, Vst::kSample64, 64, 48000.0};
    EXPECT_EQ(rawabi::call<int>(processor, 7, &wide), kFalse);
    EXPECT_EQ(effect->setup().sampleRate, 96000.0);
    EXPECT_EQ(effect->setup().maxSamplesPerBlock, 512);
    EXPECT_EQ(effect->setup().processMode, Vst::kOffline);

    // Slot 8 is setProcessing, not implemented. The component reference goes first and leaves the
    // processor's, so only the second release deletes the effect.
    EXPECT_EQ(rawabi::call<int>(processor, 8, TBool(1)), kNotImpl);
    EXPECT_EQ(rawabi::call<int>(component, 4), kOk);
    EXPECT_EQ(rawabi::release(component), 1u);
    EXPECT_EQ(rawabi::release(processor), 0u);
    EXPECT_EQ(testobjects::effectsDeleted, 1);
}

// Each test gets an initialized controller. TearDown terminates it, checks the context is back to
// one reference and the controller deleted, so tests that terminate it themselves initialize it
// again at their end.
class ControllerView : public HostView {
protected:
    void SetUp() override
    {
        HostView::SetUp();
        ASSERT_EQ(create(testobjects::controllerClass, rawabi::IEditController, &controller), kOk);
        ASSERT_EQ(rawabi::call<int>(controller, 3, &context), kOk);
    }
    void TearDown() override
    {
        EXPECT_EQ(rawabi::call<int>(controller, 4), kOk);
        EXPECT_EQ(context.refs, 1);
        EXPECT_EQ(rawabi::release(controller), 0u);
        EXPECT_EQ(testobjects::controllersDeleted, 1);
        HostView::TearDown();
    }

    // Slot 10 is getParamStringByValue. The buffer is prefilled with '#', and when a failure is
    // expected it is not read at all.
    std::u16string valueText(unsigned tag, double value, int expected = kOk)
    {
        char16_t buffer[128];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(rawabi::call<int>(controller, 10, tag, value, buffer), expected);
        return expected == kOk ? std::u16string(buffer) : std::u16string();
    }

    void* controller = nullptr;
    rawhost::Unknown context;
};

TEST_F(ControllerView, ListsItsParameters)
{
    // Slot 8 is getParameterCount and slot 9 getParameterInfo; the first two entries are gain (id
    // 10) and bypass (id 20).
    ASSERT_EQ(rawabi::call<int>(controller, 8), 4);
    ParameterInfo info{};
    ASSERT_EQ(rawabi::call<int>(controller, 9, 0, &info), kOk);
    EXPECT_EQ(info.id, 10u);
    EXPECT_EQ(text(info.title), u"Gain");
    EXPECT_EQ(text(info.units), u"dB");
    EXPECT_EQ(text(info.shortTitle), u"");
    EXPECT_EQ(info.stepCount, 0);
    EXPECT_EQ(info.defaultNormalizedValue, 0.25);
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate);
    ASSERT_EQ(rawabi::call<int>(controller, 9, 1, &info), kOk);
    EXPECT_EQ(info.id, 20u);
    EXPECT_EQ(info.stepCount, 1);
    EXPECT_EQ(info.flags, ParameterInfo::kIsBypass);
    // -1 and 4 are just outside the four parameters.
    for (int bad : {-1, 4})
        EXPECT_EQ(rawabi::call<int>(controller, 9, bad, &info), kFalse) << bad;
    // Slot 14 is getParamNormalized, which starts at the gain's default 0.25.
    EXPECT_EQ(rawabi::call<double>(controller, 14, 10u), 0.25);
}

TEST_F(ControllerView, ConvertsValuesAndTexts)
{
    // Gain prints with four decimals; the bypass shows On above 0.5 and Off at 0.5; id 11 is
    // unknown.
    EXPECT_EQ(valueText(10, 0.5), u"0.5000");
    EXPECT_EQ(valueText(20, 0.7), u"On");
    EXPECT_EQ(valueText(20, 0.5), u"Off");
    valueText(11, 0.5, kFalse);

    double value = -7;
    char16_t typed[] = u"  0.75 dB";
    // Slot 11 is getParamValueByString: leading spaces and a trailing unit are accepted, and a
    // refused text leaves value as it was.
    ASSERT_EQ(rawabi::call<int>(controller, 11, 10u, typed, &value), kOk);
    EXPECT_EQ(value, 0.75);
    char16_t letters[] = u"loud";
    EXPECT_EQ(rawabi::call<int>(controller, 11, 10u, letters, &value), kFalse);
    EXPECT_EQ(value, 0.75);
    EXPECT_EQ(rawabi::call<int>(controller, 11, 99u, typed, &value), kFalse);

    // Slots 12 and 13 convert normalized to plain and back: gain is unchanged, id 40 doubles (0.3
    // gives 0.6) and halves, and an unknown id returns its input.
    EXPECT_EQ(rawabi::call<double>(controller, 12, 10u, 0.3), 0.3);
    EXPECT_EQ(rawabi::call<double>(controller, 12, 40u, 0.3), 0.6);
    EXPECT_EQ(rawabi::call<double>(controller, 13, 40u, 0.6), 0.3);
    EXPECT_EQ(rawabi::call<double>(controller, 12, 99u, 0.3), 0.3);

    // Slot 15 is setParamNormalized, which clamps into 0..1: 1.5 is stored as 1.0 and -2.0 as 0.0.
    EXPECT_EQ(rawabi::call<int>(controller, 15, 10u, 1.5), kOk);
    EXPECT_EQ(rawabi::call<double>(controller, 14, 10u), 1.0);
    EXPECT_EQ(rawabi::call<int>(controller, 15, 10u, -2.0), kOk);
    EXPECT_EQ(rawabi::call<double>(controller, 14, 10u), 0.0);
    EXPECT_EQ(rawabi::call<int>(controller, 15, 99u, 0.5), kFalse);
}

TEST_F(ControllerView, ParameterThatThrowsGivesAResultInstead)
{
    // Parameter 30 throws; each conversion answers kInternal and leaves its output untouched, or
    // returns its input when the result is a plain double.
    EXPECT_EQ(valueText(30, 0.5, kInternal), u"");
    double value = 0.125;
    char16_t typed[] = u"0.5";
    EXPECT_EQ(rawabi::call<int>(controller, 11, 30u, typed, &value), kInternal);
    EXPECT_EQ(value, 0.125);
    EXPECT_EQ(rawabi::call<double>(controller, 12, 30u, 0.3), 0.3);
}

TEST_F(ControllerView, StateCallsViewsAndSecondInterface)
{
    MemoryStream stream;
    // Slots 5 to 7 are setComponentState, setState and getState; only getState works and writes
    // 'C'. Slot 17, createView, offers no editor.
    EXPECT_EQ(rawabi::call<int>(controller, 5, static_cast<IBStream*>(&stream)), kFalse);
    EXPECT_EQ(rawabi::call<int>(controller, 6, static_cast<IBStream*>(&stream)), kNotImpl);
    EXPECT_TRUE(stream.bytes().empty());
    EXPECT_EQ(rawabi::call<int>(controller, 7, static_cast<IBStream*>(&stream)), kOk);
    EXPECT_EQ(stream.bytes(), std::vector<uint8>{'C'});
    EXPECT_EQ(rawabi::call<void*>(controller, 17, "editor"), nullptr);
    EXPECT_EQ(rawabi::call<int>(controller, 3, &context), kFalse);

    void* second = rawabi::query(controller, rawabi::IEditController2);
    ASSERT_NE(second, nullptr);
    // IEditController2 slots 3 to 5 are setKnobMode, openHelp and openAboutBox. The knob mode is
    // read back from EditController itself, so the test sets it back to circular to keep it from
    // leaking into later tests.
    EXPECT_EQ(rawabi::call<int>(second, 3, int(Vst::kLinearMode)), kOk);
    EXPECT_EQ(Vst::EditController::getHostKnobMode(), Vst::kLinearMode);
    EXPECT_EQ(rawabi::call<int>(second, 3, 7), kFalse);
    EXPECT_EQ(rawabi::call<int>(second, 4, TBool(1)), kFalse);
    EXPECT_EQ(rawabi::call<int>(second, 5, TBool(1)), kFalse);
    rawabi::call<int>(second, 3, int(Vst::kCircularMode));
    rawabi::release(second);
}

TEST_F(ControllerView, OneIdentityBehindEveryInterface)
{
    // Every interface queried back to FUnknown must give the same pointer.
    void* unknown = rawabi::query(controller, rawabi::FUnknown);
    ASSERT_NE(unknown, nullptr);
    for (const rawabi::Iid* iid : {&rawabi::IPluginBase, &rawabi::IConnectionPoint, &rawabi::IEditController2,
                                   &rawabi::IDependent}) {
        void* face = rawabi::query(controller, *iid);
        ASSERT_NE(face, nullptr);
        void* again = rawabi::query(face, rawabi::FUnknown);
        EXPECT_EQ(again, unknown);
        rawabi::release(again);
        rawabi::release(face);
    }
    EXPECT_EQ(rawabi::query(controller, rawabi::IMidiMapping), nullptr);
    EXPECT_EQ(rawabi::query(controller, rawabi::IComponent), nullptr);
    // Queries and releases in the loop are balanced, so only the controller's own reference
    // remains besides this one.
    EXPECT_EQ(rawabi::release(unknown), 1u);
}

TEST_F(ControllerView, ConnectsToOnePeer)
{
    void* point = rawabi::query(controller, rawabi::IConnectionPoint);
    ASSERT_NE(point, nullptr);
    rawhost::Unknown peer, stranger;
    // IConnectionPoint slots 3 to 5 are connect, disconnect and notify; a null peer gives 2, the
    // raw invalid-argument result.
    EXPECT_EQ(rawabi::call<int>(point, 3, nullptr), 2);
    ASSERT_EQ(rawabi::call<int>(point, 3, &peer), kOk);
    EXPECT_EQ(peer.refs, 2);
    // Only one peer at a time: connecting or disconnecting a stranger is refused without touching
    // its count.
    EXPECT_EQ(rawabi::call<int>(point, 3, &stranger), kFalse);
    EXPECT_EQ(rawabi::call<int>(point, 4, &stranger), kFalse);
    EXPECT_EQ(rawabi::call<int>(point, 5, nullptr), kFalse);
    EXPECT_EQ(rawabi::call<int>(point, 4, &peer), kOk);
    EXPECT_EQ(peer.refs, 1);
    EXPECT_EQ(stranger.refs, 1);
    // A peer still connected at terminate is let go too.
    ASSERT_EQ(rawabi::call<int>(point, 3, &peer), kOk);
    rawabi::release(point);
    EXPECT_EQ(rawabi::call<int>(controller, 4), kOk);
    EXPECT_EQ(peer.refs, 1);
    // Initialized again so TearDown's terminate has a controller to terminate.
    ASSERT_EQ(rawabi::call<int>(controller, 3, &context), kOk);
}

TEST_F(ControllerView, EditsReachTheHandlerItHolds)
{
    auto* edit = static_cast<Vst::EditController*>(static_cast<Vst::IEditController*>(controller));
    // Without a component handler each edit reports kFalse.
    EXPECT_EQ(edit->beginEdit(10), kFalse);
    EXPECT_EQ(edit->performEdit(10, 0.5), kFalse);
    EXPECT_EQ(edit->endEdit(10), kFalse);

    rawhost::ComponentHandler handler, other;
    // Slot 16 is setComponentHandler; the controller keeps one reference on the handler and
    // forwards each edit to it in order.
    ASSERT_EQ(rawabi::call<int>(controller, 16, &handler), kOk);
    EXPECT_EQ(handler.refs, 2);
    EXPECT_EQ(edit->beginEdit(10), kOk);
    EXPECT_EQ(edit->performEdit(10, 0.5), kOk);
    EXPECT_EQ(edit->endEdit(10), kOk);
    EXPECT_EQ(edit->startGroupEdit(), kNotImpl);  // this handler offers no second interface
    const std::vector<std::string> expected = {"begin 10", "perform 10 0.500000", "end 10"};
    EXPECT_EQ(handler.calls, expected);

    // Replacing the handler releases the old one, and a null handler releases the current one,
    // after which edits fail again.
    ASSERT_EQ(rawabi::call<int>(controller, 16, &other), kOk);
    EXPECT_EQ(handler.refs, 1);
    EXPECT_EQ(other.refs, 2);
    ASSERT_EQ(rawabi::call<int>(controller, 16, nullptr), kOk);
    EXPECT_EQ(other.refs, 1);
    EXPECT_EQ(edit->performEdit(10, 0.5), kFalse);

    // terminate lets go of a handler still held.
    ASSERT_EQ(rawabi::call<int>(controller, 16, &handler), kOk);
    EXPECT_EQ(rawabi::call<int>(controller, 4), kOk);
    EXPECT_EQ(handler.refs, 1);
    ASSERT_EQ(rawabi::call<int>(controller, 3, &context), kOk);
}

// The bare base classes implement neither state nor processing, with or without a stream, and
// write nothing.
TEST(BaseClasses, LeaveStateToThePlugIn)
{
    struct Effect : Vst::AudioEffect {};
    Effect effect;
    Vst::EditController controller;
    MemoryStream stream;
    EXPECT_EQ(effect.setState(&stream), kNotImpl);
    EXPECT_EQ(effect.getState(&stream), kNotImpl);
    Vst::ProcessData block{};
    EXPECT_EQ(effect.process(block), kNotImpl);
    for (IBStream* s : {static_cast<IBStream*>(&stream), static_cast<IBStream*>(nullptr)}) {
        EXPECT_EQ(controller.setComponentState(s), kNotImpl);
        EXPECT_EQ(controller.setState(s), kNotImpl);
        EXPECT_EQ(controller.getState(s), kNotImpl);
    }
    EXPECT_TRUE(stream.bytes().empty());
}

} // namespace
