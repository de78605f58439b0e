// The controller's editor list and parameter updates, with an editor class of the test's
// own that records what it is shown.
#include "parameters/parameters.hpp"
#include "parameters/stateformat.hpp"
#include "plugin/plugcontroller.hpp"
#include "tests/host/testhost.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Steinberg;

namespace {

// One record for each updateUI call. It holds the editor's creation number, the tag and the value.
// The defaulted == lets whole logs be compared as vectors.
struct Shown {
    int editor;
    Vst::ParamID tag;
    Vst::ParamValue value;
    bool operator==(const Shown&) const = default;
};

// These are globals because the EditorTraits functions are static and have no test object to write
// to. SetUp clears both.
std::vector<Shown> shownLog;
int editorsMade = 0;

class FakeEditor final : public IPlugView {
public:
    // Editors are numbered 0, 1, … in creation order from each SetUp. Each editor holds a
    // reference on the controller until its last release.
    explicit FakeEditor(Vst::EditController* controller) : controller(controller), number(editorsMade++)
    {
        controller->addRef();
    }

    tresult queryInterface(const TUID iid, void** obj) override
    {
        // Only IPlugView and FUnknown are answered; any other id clears `obj`.
        if (answerInterface<IPlugView>(this, iid, obj) || answerInterface<FUnknown>(this, iid, obj))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++refs; }
    // When the count reaches zero, the controller is told before its reference is dropped, so it
    // is still alive inside editorDestroyed. The editor deletes itself last.
    uint32 release() override
    {
        const uint32 left = --refs;
        if (left == 0) {
            // As the editor base does while it is being destroyed.
            controller->editorDestroyed(reinterpret_cast<Vst::EditorView*>(this));
            controller->release();
            delete this;
        }
        return left;
    }

    // Every view callback refuses. These tests need only creation, updates and destruction.
    tresult isPlatformTypeSupported(FIDString) override { return kResultFalse; }
    tresult attached(void*, FIDString) override { return kResultFalse; }
    tresult removed() override { return kResultFalse; }
    tresult onWheel(float) override { return kResultFalse; }
    tresult onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult onKeyUp(char16, int16, int16) override { return kResultFalse; }
    tresult getSize(ViewRect*) override { return kResultFalse; }
    tresult onSize(ViewRect*) override { return kResultFalse; }
    tresult onFocus(TBool) override { return kResultFalse; }
    tresult setFrame(IPlugFrame*) override { return kResultFalse; }
    tresult canResize() override { return kResultFalse; }
    tresult checkSizeConstraint(ViewRect*) override { return kResultFalse; }

    Vst::EditController* controller;
    int number;
    // The count starts at 1, for the reference that goes to whoever created the editor.
    uint32 refs = 1;
};

} // namespace

// This specialization tells PlugController how to create a FakeEditor, show it a value, recognize
// it as an EditorView, and hand it to the host as an IPlugView.
template <>
struct Steinberg::Synth::EditorTraits<FakeEditor> {
    static FakeEditor* create(Vst::EditController* controller) { return new FakeEditor(controller); }
    static void updateUI(FakeEditor* editor, Vst::ParamID tag, Vst::ParamValue value)
    {
        shownLog.push_back({editor->number, tag, value});
    }
    // Identity is a plain pointer comparison under the same reinterpret_cast that release uses.
    static bool isView(FakeEditor* editor, Vst::EditorView* view)
    {
        return reinterpret_cast<Vst::EditorView*>(editor) == view;
    }
    static IPlugView* plugView(FakeEditor* editor) { return editor; }
};

namespace {

using TestController = Synth::PlugController<FakeEditor, Synth::GlobalParameter>;

class ControllerTest : public ::testing::Test {
protected:
    // The counters are reset so that each test's first editor is number 0.
    void SetUp() override
    {
        shownLog.clear();
        editorsMade = 0;
        controller = new TestController();
        ASSERT_EQ(controller->initialize(&host), kResultOk);
    }
    void TearDown() override
    {
        controller->terminate();
        // Zero is expected only because every editor the test made has already released its hold
        // on the controller.
        EXPECT_EQ(controller->release(), 0u);
    }

    TestHost::HostApplication host;
    TestController* controller = nullptr;
};

TEST_F(ControllerTest, OnlyTheExactNameEditorMakesAView)
{
    // Only the exact lowercase "editor" makes a view. Null, empty, case variants, prefixes,
    // suffixes and other names are refused, and none of them adds to the list.
    const char* refused[] = {nullptr, "", "Editor", "EDITOR", "edit", "editor2", "editor ", "view"};
    for (const char* name : refused) {
        EXPECT_EQ(controller->createView(name), nullptr) << (name ? name : "(null)");
        EXPECT_TRUE(controller->editors.empty()) << (name ? name : "(null)");
    }
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(controller->editors.size(), 1u);
    // Dropping the only reference runs the FakeEditor release path, which removes the editor from
    // the list.
    view->release();
    EXPECT_TRUE(controller->editors.empty());
}

TEST_F(ControllerTest, EveryChangeReachesEveryEditorInCreationOrder)
{
    IPlugView* first = controller->createView("editor");
    IPlugView* second = controller->createView("editor");
    ASSERT_TRUE(first && second);

    // The host parameter keeps the value in range; the editors get it as sent.
    ASSERT_EQ(controller->setParamNormalized(873, 1.5), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(873), 1.0);
    EXPECT_EQ(shownLog, (std::vector<Shown>{{0, 873, 1.5}, {1, 873, 1.5}}));

    shownLog.clear();
    // Ids from 877 up are unknown: the call fails and no editor is told.
    EXPECT_EQ(controller->setParamNormalized(877, 0.5), kResultFalse);
    EXPECT_EQ(controller->setParamNormalized(0xFFFFFFFF, 0.5), kResultFalse);
    EXPECT_TRUE(shownLog.empty());

    // A destroyed editor leaves the list; the other one still hears.
    first->release();
    ASSERT_EQ(controller->editors.size(), 1u);
    ASSERT_EQ(controller->setParamNormalized(0, 0.25), kResultOk);
    EXPECT_EQ(shownLog, (std::vector<Shown>{{1, 0, 0.25}}));

    // One the controller never made is not in the list to remove.
    FakeEditor stranger(controller);
    controller->editorDestroyed(reinterpret_cast<Vst::EditorView*>(&stranger));
    EXPECT_EQ(controller->editors.size(), 1u);
    controller->release();
    second->release();
}

TEST_F(ControllerTest, AProcessorStateReachesParametersAndEditorsOnlyWhenComplete)
{
    // In the written table every id divisible by 3 is at 1.0 and every other id at 0.0.
    auto table = Synth::tryMakeGlobalParameter();
    ASSERT_TRUE(table);
    for (auto& value : table->value)
        value->setFromNormalized(value->getId() % 3 == 0 ? 1.0 : 0.0);
    MemoryStream stream;
    ASSERT_EQ(ParameterStateFormat::writeState(*table, &stream), kResultOk);
    std::vector<uint8> bytes = stream.bytes();

    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);

    std::vector<double> before;
    for (uint32 id = 0; id < 877; ++id)
        before.push_back(controller->getParamNormalized(id));
    // A state one byte short must fail as a whole. No parameter may change and no editor may be
    // told.
    const std::vector<uint8> shortByOne(bytes.begin(), bytes.end() - 1);
    EXPECT_EQ(TestHost::loadControllerState(controller, shortByOne), kResultFalse);
    EXPECT_TRUE(shownLog.empty());
    for (uint32 id = 0; id < 877; ++id)
        EXPECT_EQ(controller->getParamNormalized(id), before[id]) << id;

    ASSERT_EQ(TestHost::loadControllerState(controller, bytes), kResultOk);
    // A complete load tells the one editor once per parameter, in id order: 877 entries matching
    // the table.
    ASSERT_EQ(shownLog.size(), 877u);
    for (uint32 id = 0; id < 877; ++id) {
        const double expected = table->value[id]->getNormalized();
        EXPECT_EQ(shownLog[id], (Shown{0, id, expected})) << id;
        EXPECT_DOUBLE_EQ(controller->getParamNormalized(id), expected) << id;
    }
    view->release();
}

TEST_F(ControllerTest, KnowsItsClassAndItsBases)
{
    // askBase says whether base classes count. The controller's own name matches both ways.
    // EditController, ComponentBase and FObject match only when bases are asked for. Component,
    // AudioEffect and null never match.
    struct Case {
        const char* name;
        bool askBase;
        bool answer;
    };
    const Case cases[] = {
        {"PlugController", false, true}, {"PlugController", true, true}, {"EditController", false, false},
        {"EditController", true, true},  {"ComponentBase", true, true},  {"FObject", true, true},
        {"FObject", false, false},       {"Component", true, false},     {"AudioEffect", true, false},
        {nullptr, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(controller->isTypeOf(c.name, c.askBase), c.answer)
            << (c.name ? c.name : "(null)") << " base " << c.askBase;
    // isA reports only the controller's own class name, never a base.
    EXPECT_STREQ(controller->isA(), "PlugController");
    EXPECT_TRUE(controller->isA("PlugController"));
    EXPECT_FALSE(controller->isA("EditController"));
}

} // namespace
