// The module as a host sees it: loaded from its bundle, spoken to only through the
// exported functions and the binary interfaces.
#include "tests/plugin/moduletest.hpp"

#include <cstring>

using namespace ModuleTesting;

namespace {

constexpr uint8 processorCid[16] = {0x43, 0x67, 0x6A, 0xEF, 0xBB, 0x81, 0x4C, 0xD6,
                                    0x8B, 0x39, 0x9A, 0xC3, 0xBF, 0x5D, 0xB3, 0x20};
constexpr uint8 controllerCid[16] = {0x49, 0x74, 0x25, 0x34, 0x26, 0x23, 0x46, 0xCC,
                                     0x8A, 0x1B, 0x37, 0xD4, 0xFD, 0x1B, 0x2B, 0x18};

// Zeroes the whole field and then copies at most N-1 characters, so the text is always terminated
// and every byte after it is zero. The byte-for-byte memcmp in the class-info test depends on that
// zeroed tail.
template <size_t N>
void put(char8 (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::strncpy(field, text, N - 1);
}

// Builds the exact PClassInfo2 the factory is expected to fill in. It is zeroed first so padding
// and unused string bytes compare equal under memcmp. The cardinality is the largest int32.
PClassInfo2 expectedInfo(const uint8 (&cid)[16], const char* category, const char* name, uint32 flags,
                         const char* subCategories)
{
    PClassInfo2 info;
    std::memset(&info, 0, sizeof(info));
    std::memcpy(info.cid, cid, 16);
    info.cardinality = 0x7FFFFFFF;
    put(info.category, category);
    put(info.name, name);
    info.classFlags = flags;
    put(info.subCategories, subCategories);
    put(info.version, "0.1.0.0");
    put(info.sdkVersion, "VST 3.6.14");
    return info;
}

TEST_F(ModuleTest, FactoryAndClassInfosReadBackExactly)
{
    PFactoryInfo info;
    // Fills the struct with 0xAB so that a field the factory leaves unwritten shows up as garbage
    // and cannot pass by happening to be zero.
    std::memset(&info, 0xAB, sizeof(info));
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Pelmor");
    EXPECT_STREQ(info.url, "");
    // Only the presence of an '@' is checked, not a particular address.
    EXPECT_NE(std::strchr(info.email, '@'), nullptr);
    EXPECT_EQ(info.flags, 16);

    ASSERT_EQ(factory->countClasses(), 2);
    auto factory2 = query<IPluginFactory2>(factory.get());
    ASSERT_TRUE(factory2);
    const PClassInfo2 expected[2] = {
        expectedInfo(processorCid, "Audio Module Class", "Brimlark", 1, "Fx|Reverb"),
        expectedInfo(controllerCid, "Component Controller Class", "BrimlarkController", 0, ""),
    };
    // Each class is read twice. The extended info must match the expected struct in every byte,
    // including the 0xAB-filled areas, which must come back zeroed. The plain info must agree
    // field by field with the same expectation.
    for (int32 i = 0; i < 2; ++i) {
        PClassInfo2 got;
        std::memset(&got, 0xAB, sizeof(got));
        ASSERT_EQ(factory2->getClassInfo2(i, &got), kResultOk);
        EXPECT_EQ(std::memcmp(&got, &expected[i], sizeof(got)), 0) << "class " << i << " " << got.name;

        PClassInfo plain;
        ASSERT_EQ(factory->getClassInfo(i, &plain), kResultOk);
        EXPECT_EQ(std::memcmp(plain.cid, expected[i].cid, 16), 0);
        EXPECT_STREQ(plain.category, expected[i].category);
        EXPECT_STREQ(plain.name, expected[i].name);
        EXPECT_EQ(plain.cardinality, 0x7FFFFFFF);
    }
    auto factory3 = query<IPluginFactory3>(factory.get());
    ASSERT_TRUE(factory3);
    PClassInfoW wide{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_EQ(toUtf8(wide.name), "Brimlark");
    EXPECT_EQ(toUtf8(wide.version), "0.1.0.0");
    PClassInfo beyond{};
    // Index 2 is one past countClasses, so the factory must refuse it.
    EXPECT_NE(factory->getClassInfo(2, &beyond), kResultOk);
}

TEST_F(ModuleTest, TheFactoryIsOneObjectUntilItsLastRelease)
{
    // A second call must return the same object with one more reference. Releasing that reference
    // therefore returns 1, because the fixture's Ref still holds the other one.
    IPluginFactory* again = module->callGetPluginFactory();
    EXPECT_EQ(again, factory.get());
    EXPECT_EQ(again->countClasses(), 2);
    EXPECT_EQ(again->release(), 1u);
    // Dropping the fixture's reference releases the last one. The next call must build a factory
    // that lists the classes again in the same order.
    factory.reset();

    // A new factory lists both classes again, the processor first.
    factory = Ref<IPluginFactory>(module->callGetPluginFactory());
    ASSERT_TRUE(factory);
    ASSERT_EQ(factory->countClasses(), 2);
    PClassInfo info;
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    EXPECT_EQ(std::memcmp(info.cid, processorCid, 16), 0);
    ASSERT_EQ(factory->getClassInfo(1, &info), kResultOk);
    EXPECT_EQ(std::memcmp(info.cid, controllerCid, 16), 0);
}

// Each case queries one interface on the component or the controller. The result code and the out
// pointer must agree with `offered`. Every reference obtained is released again so the reference
// counts stay balanced.
TEST_F(ModuleTest, EachClassAnswersItsInterfaces)
{
    ASSERT_NO_FATAL_FAILURE(open());
    struct Case {
        FUnknown* object;
        const char8* iid;
        bool offered;
        const char* what;
    };
    FUnknown* component = plugin->component.get();
    FUnknown* controller = plugin->controller.get();
    const Case cases[] = {
        {component, IComponent::iid, true, "component: IComponent"},
        {component, IAudioProcessor::iid, true, "component: IAudioProcessor"},
        {component, IPluginBase::iid, true, "component: IPluginBase"},
        {component, IConnectionPoint::iid, true, "component: IConnectionPoint"},
        {component, IEditController::iid, false, "component: IEditController"},
        {controller, IEditController::iid, true, "controller: IEditController"},
        {controller, IEditController2::iid, true, "controller: IEditController2"},
        {controller, IMidiMapping::iid, true, "controller: IMidiMapping"},
        {controller, IPluginBase::iid, true, "controller: IPluginBase"},
        {controller, IConnectionPoint::iid, true, "controller: IConnectionPoint"},
        {controller, IAudioProcessor::iid, false, "controller: IAudioProcessor"},
    };
    for (const auto& c : cases) {
        void* obj = nullptr;
        const tresult result = c.object->queryInterface(c.iid, &obj);
        EXPECT_EQ(result == kResultOk, c.offered) << c.what;
        EXPECT_EQ(obj != nullptr, c.offered) << c.what;
        if (obj)
            static_cast<FUnknown*>(obj)->release();
    }
}

TEST_F(ModuleTest, TheControllerListsEveryParameterByTag)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The parameter index equals the parameter id, so index i must report id i. The loop
    // spot-checks indices from both ends of the 877.
    ASSERT_EQ(plugin->controller->getParameterCount(), 877);
    for (int32 i : {0, 255, 256, 863, 864, 870, 876}) {
        ParameterInfo info{};
        ASSERT_EQ(plugin->controller->getParameterInfo(i, info), kResultOk) << i;
        EXPECT_EQ(info.id, uint32(i));
        EXPECT_NE(toUtf8(info.title), "") << i;
    }
    ParameterInfo bypass{};
    ASSERT_EQ(plugin->controller->getParameterInfo(876, bypass), kResultOk);
    EXPECT_EQ(toUtf8(bypass.title), "bypass");
    // A step count of 1 makes bypass a two-state switch.
    EXPECT_EQ(bypass.stepCount, 1);

    auto mapping = query<IMidiMapping>(plugin->controller.get());
    ASSERT_TRUE(mapping);
    // Every controller number tried, including 129 above the seven-bit range, is refused. The
    // 12345 sentinel proves that the out id is left unwritten.
    for (CtrlNumber cc : {CtrlNumber(0), CtrlNumber(7), CtrlNumber(127), CtrlNumber(129)}) {
        ParamID id = 12345;
        EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, cc, id), kResultFalse);
        EXPECT_EQ(id, 12345u);
    }
    IPlugView* view = plugin->controller->createView("editor");
    ASSERT_NE(view, nullptr);
    // The view comes back holding only the caller's reference, so this release returns 0.
    EXPECT_EQ(view->release(), 0u);
    MemoryStream stream;
    // The controller keeps no state of its own. It receives its values only through
    // setComponentState, as the state test below shows.
    EXPECT_EQ(plugin->controller->getState(&stream), kNotImplemented);
    EXPECT_EQ(plugin->controller->setState(&stream), kNotImplemented);
}

TEST_F(ModuleTest, ASecondInitializeIsRefusedAndAddsNothing)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // A second initialize on either object returns kResultFalse. The bus and parameter counts
    // checked after it must be exactly those from the first initialize, with nothing added twice.
    EXPECT_EQ(plugin->component->initialize(static_cast<IHostApplication*>(&host)), kResultFalse);
    EXPECT_EQ(plugin->component->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(plugin->component->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(plugin->controller->initialize(static_cast<IHostApplication*>(&host)), kResultFalse);
    EXPECT_EQ(plugin->controller->getParameterCount(), 877);
}

// Every value moved away from its default by automation: floating values to the ends
// of their ranges, switches on, the seed at its top.
void automateToEnds(ParameterChanges& changes)
{
    changes.clear();
    // Switch and seed ids get 1.0. Floating ids alternate by parity: odd ids get 1.0 and even ids
    // get 0.0, so both ends of every range are exercised. All changes sit at sample offset 5.
    for (uint32 id = 0; id < 877; ++id)
        changes.add(id, 5, isIntegerId(id) || id % 2 ? 1.0 : 0.0);
}

// Floating values spread over their ranges.
void automateInside(ParameterChanges& changes)
{
    changes.clear();
    for (uint32 id = 0; id < 877; ++id)
        changes.add(id, 5, isIntegerId(id) ? 1.0 : 0.1 + 0.8 * ((id * 37) % 101) / 101.0);
}

TEST_F(ModuleTest, StateRoundTripsByteForByteAndReachesTheController)
{
    ASSERT_NO_FATAL_FAILURE(open());
    tresult result = kResultFalse;
    const std::vector<uint8> defaults = saveState(plugin->component.get(), &result);
    ASSERT_EQ(result, kResultOk);
    ASSERT_EQ(defaults.size(), stateSize);

    ParameterChanges changes;
    StereoBlock block(blockSize);
    block.data.inputParameterChanges = &changes;
    automateToEnds(changes);
    run(block);
    const std::vector<uint8> ends = saveState(plugin->component.get(), &result);
    ASSERT_EQ(result, kResultOk);
    ASSERT_EQ(ends.size(), stateSize);
    // Automation alone must change the saved bytes, otherwise the round trips below would prove
    // nothing.
    EXPECT_NE(ends, defaults);

    // Loading and then saving must reproduce both the default bytes and the end-of-range bytes
    // exactly.
    ASSERT_EQ(loadState(plugin->component.get(), defaults), kResultOk);
    EXPECT_EQ(saveState(plugin->component.get()), defaults);
    ASSERT_EQ(loadState(plugin->component.get(), ends), kResultOk);
    EXPECT_EQ(saveState(plugin->component.get()), ends);

    // Values inside the ranges, where a log scale does not convert back exactly, still
    // save again byte for byte after a load.
    automateInside(changes);
    run(block);
    const std::vector<uint8> automated = saveState(plugin->component.get());
    ASSERT_EQ(loadState(plugin->component.get(), defaults), kResultOk);
    ASSERT_EQ(loadState(plugin->component.get(), automated), kResultOk);
    EXPECT_EQ(saveState(plugin->component.get()), automated);

    // The host hands the same bytes to the controller, which shows them all and sends
    // nothing back as edits.
    handler.edits.clear();
    // Clears the recorded edits before the controller load, so the emptiness check at the end
    // covers only this load.
    ASSERT_EQ(loadControllerState(plugin->controller.get(), automated), kResultOk);
    const StateFields fields(automated);
    for (uint32 id = 0; id < 877; ++id) {
        const double shown = plugin->controller->getParamNormalized(id);
        // Integer values are stored raw; the seed's range is 0 to 16777215, the switches' 0 to 1.
        double expected = 0.0;
        if (id == 870)
            expected = fields.integer(id) / 16777215.0;
        else if (isIntegerId(id))
            expected = double(fields.integer(id));
        else
            expected = fields.normalized(id);
        EXPECT_DOUBLE_EQ(shown, expected) << id;
    }
    // Loading a state into the controller must not report any value back to the host as an edit.
    EXPECT_TRUE(handler.edits.empty());
}

TEST_F(ModuleTest, AShortStateKeepsWhatArrivedInTheProcessorAndNothingInTheController)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const std::vector<uint8> defaults = saveState(plugin->component.get());
    ParameterChanges changes;
    StereoBlock block(blockSize);
    block.data.inputParameterChanges = &changes;
    automateToEnds(changes);
    run(block);
    const std::vector<uint8> full = saveState(plugin->component.get());
    ASSERT_EQ(loadState(plugin->component.get(), defaults), kResultOk);

    std::vector<uint8> shortByOne(full.begin(), full.end() - 1);
    // A state one byte short is refused with kResultFalse, yet the processor has already applied
    // every value it could read.
    EXPECT_EQ(loadState(plugin->component.get(), shortByOne), kResultFalse);
    // Every value but the last one (bypass, four bytes) was taken.
    std::vector<uint8> expected(full.begin(), full.end() - 4);
    // The expected result is the full state with its last four bytes taken from the defaults. Only
    // bypass, the final value, kept its earlier setting.
    expected.insert(expected.end(), defaults.end() - 4, defaults.end());
    EXPECT_EQ(saveState(plugin->component.get()), expected);

    // Takes a snapshot of every displayed value. The refused loads below, whether short, empty or
    // null, must leave all 877 values unchanged.
    std::vector<double> before;
    for (uint32 id = 0; id < 877; ++id)
        before.push_back(plugin->controller->getParamNormalized(id));
    EXPECT_EQ(loadControllerState(plugin->controller.get(), shortByOne), kResultFalse);
    EXPECT_EQ(loadControllerState(plugin->controller.get(), {}), kResultFalse);
    EXPECT_EQ(plugin->controller->setComponentState(nullptr), kResultFalse);
    EXPECT_EQ(plugin->component->setState(nullptr), kResultFalse);
    EXPECT_EQ(plugin->component->getState(nullptr), kResultFalse);
    for (uint32 id = 0; id < 877; ++id)
        EXPECT_EQ(plugin->controller->getParamNormalized(id), before[id]) << id;
}

TEST_F(ModuleTest, BlocksTheProcessorCannotUseKeepTheHostsBuffers)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ParameterChanges changes;
    StereoBlock block(blockSize);
    block.data.inputParameterChanges = &changes;

    // 64-bit samples: the changes still arrive.
    block.data.symbolicSampleSize = kSample64;
    changes.add(873, 0, 0.125);
    run(block);
    EXPECT_TRUE(untouched(block)) << "64-bit";
    EXPECT_DOUBLE_EQ(StateFields(saveState(plugin->component.get())).normalized(873), 0.125);
    block.data.symbolicSampleSize = kSample32;
    block.data.inputParameterChanges = nullptr;

    // A host that never agreed on mono sends mono anyway.
    block.inputBus.numChannels = 1;
    block.outputBus.numChannels = 1;
    run(block);
    EXPECT_TRUE(untouched(block)) << "mono";
}

TEST_F(ModuleTest, BypassHandsTheInputOn)
{
    ASSERT_NO_FATAL_FAILURE(open());
    ParameterChanges changes;
    changes.add(876, 0, 1.0);
    StereoBlock block(blockSize);
    block.data.inputParameterChanges = &changes;
    run(block);
    // With bypass on, the outputs are exact copies of the inputs.
    EXPECT_EQ(block.outL, block.inL);
    EXPECT_EQ(block.outR, block.inR);

    block.data.inputParameterChanges = nullptr;
    block.fill(9, -7.0f);
    const std::vector<float> left = block.inL;
    const std::vector<float> right = block.inR;
    // In place, with inputs and outputs sharing buffers, bypass must leave the samples exactly as
    // filled.
    block.useInPlace(true);
    ASSERT_EQ(plugin->processor->process(block.data), kResultOk);
    EXPECT_EQ(block.inL, left);
    EXPECT_EQ(block.inR, right);

    // Off again: the reverb writes the outputs.
    block.useInPlace(false);
    changes.clear();
    changes.add(876, 0, 0.0);
    block.data.inputParameterChanges = &changes;
    // Turns bypass off at offset 0 and runs with a -7.0f fill, so the outputs must now differ from
    // an untouched block.
    run(block, -7.0f, 10);
    EXPECT_FALSE(untouched(block));
}

// A state loaded around a reactivation, before it (a host opening a project) or after
// it (as DAWs order their calls), sounds as in an instance that never played and got
// the same states in the same order: nothing the engine kept from its blocks before
// outlives the change.
TEST_F(ModuleTest, AStateLoadedAroundAReactivationSoundsAsInAFreshInstance)
{
    constexpr double rate = 48000.0;
    constexpr int32 length = 1024;
    const Patch before;
    // The first two cases change the seed, the multipliers for groups 0 and 2, and the offset
    // range of group 1.
    Patch otherSeed = before;
    otherSeed.seed = 12345;
    otherSeed.multiply[0] = 0.7;
    otherSeed.multiply[2] = 0.3;
    otherSeed.offsetRange[1] = 0.5;
    // The modulated groups keep their seed, multiplier and range.
    Patch sameSeed = before;
    sameSeed.multiply[1] = 0.6;
    sameSeed.multiply[3] = 0.5;
    struct Case {
        const char* what;
        const Patch& next;
        bool whileInactive;
    };
    const Case cases[] = {
        {"another seed and multipliers, loaded while inactive", otherSeed, true},
        {"another seed and multipliers, loaded after the activation", otherSeed, false},
        {"other unmodulated multipliers, loaded while inactive", sameSeed, true},
        {"other unmodulated multipliers, loaded after the activation", sameSeed, false},
    };
    // Each case builds a new primary instance, loads `before` and plays four blocks. It then
    // deactivates, loads `next` either before or after reactivating, and compares four blocks
    // exactly against a fresh instance.
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(open(rate, length));
        ASSERT_EQ(loadState(plugin->component.get(), before.state()), kResultOk);
        StereoBlock block(length);
        for (uint32 n = 0; n < 4; ++n)
            run(block, 0.0f, n);
        ASSERT_EQ(plugin->setActive(false), kResultOk);
        if (c.whileInactive) {
            ASSERT_EQ(loadState(plugin->component.get(), c.next.state()), kResultOk);
        }
        ASSERT_EQ(plugin->setActive(true), kResultOk);
        // The fresh instance starts from whatever state the primary holds when it is reactivated.
        // In the after-activation cases, both instances then receive `next` in the same order.
        Plugin& fresh = anotherWith(c.whileInactive ? c.next.state() : before.state(), rate, length);
        if (!c.whileInactive) {
            ASSERT_EQ(loadState(plugin->component.get(), c.next.state()), kResultOk);
            ASSERT_EQ(loadState(fresh.component.get(), c.next.state()), kResultOk);
        }
        StereoBlock expected(length);
        for (uint32 n = 0; n < 4; ++n) {
            run(block, 0.0f, 10 + n);
            expected.fill(10 + n, 0.0f);
            ASSERT_EQ(fresh.processor->process(expected.data), kResultOk);
            EXPECT_EQ(block.outL, expected.outL) << c.what << ", block " << n;
            EXPECT_EQ(block.outR, expected.outR) << c.what << ", block " << n;
        }
        // Without dry signal, what is heard is the reverb.
        EXPECT_FALSE(untouched(block, 0.0f)) << c.what;
        // Destroys both instances so that the next case starts with nothing carried over.
        plugins.clear();
        plugin.reset();
    }
}

TEST_F(ModuleTest, ActivationWithoutDelayMemoryFailsAndLeavesSilence)
{
    // Builds the instance step by step instead of calling open(), so that setupProcessing can be
    // given a rate before the activation is tried.
    plugin = std::make_unique<Plugin>(factory.get(), host, handler);
    ASSERT_EQ(plugin->createComponent(), kResultOk);
    ASSERT_EQ(plugin->createController(), kResultOk);
    ASSERT_EQ(plugin->initialize(), kResultOk);
    ASSERT_EQ(plugin->connect(), kResultOk);
    ASSERT_EQ(plugin->setHandler(), kResultOk);
    ASSERT_EQ(plugin->stereoBuses(), kResultOk);
    // Delay lines this long cannot be had at any memory size.
    ASSERT_EQ(plugin->setupProcessing(4.0e9, blockSize), kResultOk);
    testing::internal::CaptureStderr();
    // Activation reports kOutOfMemory and writes a message to standard error.
    EXPECT_EQ(plugin->setActive(true), kOutOfMemory);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");

    ParameterChanges changes;
    StereoBlock block(blockSize);
    block.data.inputParameterChanges = &changes;
    // After the failed activation, the block must stay silent whether bypass is off or on. Bypass
    // does not hand the input on here.
    for (double bypass : {0.0, 1.0}) {
        changes.clear();
        changes.add(876, 0, bypass);
        run(block);
        EXPECT_TRUE(untouched(block, 0.0f)) << "bypass " << bypass;
    }

    // A usable rate afterwards brings the reverb back.
    ASSERT_EQ(plugin->setActive(false), kResultOk);
    ASSERT_EQ(plugin->setupProcessing(44100.0, blockSize), kResultOk);
    ASSERT_EQ(plugin->setActive(true), kResultOk);
    changes.clear();
    run(block, 0.0f, 3);
    EXPECT_FALSE(untouched(block, 0.0f));
}

} // namespace
