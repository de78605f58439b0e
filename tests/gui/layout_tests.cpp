// The editor's layout, built by a real controller's editor without a window: every view
// in its place with its settings, values and defaults, the maps after an open and a
// reopen, and the picture the README shows.
#include "gui/barbox.hpp"
#include "gui/checkbox.hpp"
#include "gui/knob.hpp"
#include "gui/label.hpp"
#include "gui/panicbutton.hpp"
#include "gui/plugeditor.hpp"
#include "gui/scrollbar.hpp"
#include "gui/splash.hpp"
#include "gui/textknob.hpp"
#include "parameters/scales.hpp"
#include "parameters/stateformat.hpp"
#include "plugin/controller.hpp"
#include "platform/vst3/stream.hpp"
#include "tests/gui/panels_support.hpp"
#include "tests/gui/picture.hpp"
#include "tests/host/testhost.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Steinberg;
using namespace VSTGUI;
using PanelsTest::Canvas;
using PanelsTest::Picture;
using Steinberg::Vst::ParamID;

namespace {

using LogKnob = TextKnob<Corvane::LogScale<double>, Pelmor::Style::main>;
using LinearKnob = TextKnob<Corvane::LinearScale<double>, Pelmor::Style::main>;
using SeedKnob = TextKnob<Corvane::IntScale<double>, Pelmor::Style::main>;
using LogBox = BarBox<Corvane::LogScale<double>>;
using LinearBox = BarBox<Corvane::LinearScale<double>>;

// No style file can be found: the pictures use the default palette.
struct NoStyleFile {
    // Runs during static initialization, before any test makes a controller, so no editor can pick
    // up a style file from the user's own config folder; the last argument 1 replaces any value
    // the environment already set.
    NoStyleFile() { setenv("XDG_CONFIG_HOME", "/nonexistent-brimlark-config", 1); }
};
const NoStyleFile noStyleFile;

// A controller as the host creates it, with the processor's state handed over.
struct Session {
    TestHost::HostApplication host;
    TestHost::ComponentHandler handler;
    // Owned through the one reference that createInstance hands back; the destructor drops it.
    Synth::Controller* controller = nullptr;

    // Without a state the controller keeps its own starting values; with one, the bytes reach it
    // through setComponentState before any editor exists, so the controls are built from them.
    explicit Session(const std::vector<uint8>* state = nullptr)
    {
        FUnknown* made = Synth::Controller::createInstance(nullptr);
        // Taken as the IEditController interface first, then cast down to the concrete class.
        controller = static_cast<Synth::Controller*>(static_cast<Vst::IEditController*>(made));
        EXPECT_EQ(controller->initialize(&host), kResultOk);
        controller->setComponentHandler(&handler);
        if (state) {
            MemoryStream stream(state->data(), state->size());
            // The stream reads the caller's bytes in place, so the vector must outlive this call
            // only.
            EXPECT_EQ(controller->setComponentState(&stream), kResultOk);
        }
    }
    // Terminated while the test's reference still keeps the controller alive, then that reference
    // is released.
    ~Session()
    {
        controller->terminate();
        controller->release();
    }

    // The host's reference on a new editor view.
    Vst::Editor* createEditor()
    {
        // The returned view carries the reference a host would own; each test ends with
        // editor->release().
        IPlugView* view = controller->createView(Vst::ViewType::kEditor);
        auto editor = dynamic_cast<Vst::Editor*>(view);
        // A view of any other class gives null here, and the failure is recorded without stopping
        // the caller.
        EXPECT_NE(editor, nullptr);
        return editor;
    }
};

// The editor's open without a host window: the frame and its views are built, only
// the native window is refused.
void openWithoutWindow(Vst::Editor* editor)
{
    ::testing::internal::CaptureStderr();
    // The refusal of a native window is written to stderr; it is captured and thrown away.
    const bool built = editor->open(nullptr);
    ::testing::internal::GetCapturedStderr();
    // Checked only after the capture ends: a fatal failure while capturing would return with
    // stderr still captured.
    ASSERT_TRUE(built);
    // A fatal failure here ends only this helper; the calling test goes on to its next line.
    ASSERT_NE(editor->getFrame(), nullptr);
}

// Every value away from its default: a processor state as a saved project holds it.
std::vector<uint8> unusualState()
{
    Synth::GlobalParameter table;
    for (auto& value : table.value) {
        const uint32 id = value->getId();
        const double def = value->getDefaultNormalized();
        // Spreads values over [0.05, 0.95): id 0 gives fmod(0.37, 0.9) + 0.05 = 0.42, id 1 gives
        // 0.988034 mod 0.9 + 0.05 = 0.138034.
        double n = std::fmod(0.37 + id * 0.618034, 0.9) + 0.05;
        // Too close to the default: moved 0.3 away, towards the middle, so it stays in [0.2, 0.8).
        // With a default of 0.5, id 0's 0.42 is 0.08 away and becomes 0.2.
        if (std::abs(n - def) < 0.1)
            n = def < 0.5 ? def + 0.3 : def - 0.3;
        value->setFromNormalized(n);
    }
    // The seed and the switches are integers, set as such rather than from a spread normalized
    // value.
    table.value[ParameterID::seed]->setFromInt(4321);
    // Relies on the six modulation switches having consecutive ids from timeModulation; 1 turns
    // each one on.
    for (int i = 0; i < 6; ++i)
        table.value[ParameterID::timeModulation + i]->setFromInt(1);
    MemoryStream stream;
    // Written in the processor's state format, so Session can hand the bytes to setComponentState.
    EXPECT_EQ(ParameterStateFormat::writeState(table, &stream), kResultOk);
    return stream.bytes();
}

// One kind per view class the layout uses; classOf gives the exact class for each.
enum class Kind {
    groupLabel,
    label,
    logNumber,
    linearNumber,
    seedNumber,
    checkBox,
    panic,
    knob,
    warningKnob,
    logBars,
    linearBars,
    logScroll,
    linearScroll,
    splash,
    credits,
};

// One expected view; missing trailing fields keep their defaults, so most rows give only kind,
// text, tag and rectangle.
struct Row {
    Kind kind;
    std::string text; // label text, box name; empty for views without one
    // The control tag; 0 for views that stand for no parameter, -1 for bar boxes.
    int32_t tag;
    double left, top, width, height;
    // Labels: the alignment. Numbers: the precision. Bar boxes: the element count.
    int setting = 0;
    // Bar boxes: the zero line and whether a drawn line is sent at every move.
    float zeroLine = 0;
    // Only the two smallest boxes, D3 and D4 Feed, set this to true.
    bool sendWhileDrawing = true;
};

// Rows in the frame's order, so row i is checked against frame->getView(i). There are 54, the
// credit view last.
std::vector<Row> layoutTable()
{
    std::vector<Row> rows;
    rows.push_back({Kind::groupLabel, "Multiplier", 0, 20, 20, 350, 20});
    rows.push_back({Kind::label, "Base", 0, 110, 50, 80, 20, kCenterText});
    rows.push_back({Kind::label, "Offset", 0, 200, 50, 80, 20, kCenterText});
    rows.push_back({Kind::label, "Modulation", 0, 290, 50, 80, 20, kCenterText});
    const char* names[] = {"Time", "InnerFeed", "D1 Feed", "D2 Feed", "D3 Feed", "D4 Feed"};
    for (int i = 0; i < 6; ++i)
        rows.push_back({Kind::label, names[i], 0, 20, 80.0 + 30 * i, 80, 20, kLeftText});
    // Tags 852 to 875 are the 24 single controls: multipliers 852-857, offsets 858-863, switches
    // 864-869, seed 870, Cross and Spread 871-872, Dry, Wet and Smooth 873-875.
    rows.push_back({Kind::logNumber, "", 852, 110, 80, 80, 20, 8});
    for (int i = 1; i < 6; ++i)
        rows.push_back({Kind::linearNumber, "", 852 + i, 110, 80.0 + 30 * i, 80, 20, 4});
    rows.push_back({Kind::logNumber, "", 858, 200, 80, 80, 20, 8});
    for (int i = 1; i < 6; ++i)
        rows.push_back({Kind::linearNumber, "", 858 + i, 200, 80.0 + 30 * i, 80, 20, 4});
    for (int i = 0; i < 6; ++i)
        rows.push_back({Kind::checkBox, "", 864 + i, 325, 80.0 + 30 * i, 80, 20});
    rows.push_back({Kind::panic, "Panic!", 0, 110, 280, 170, 40});
    rows.push_back({Kind::groupLabel, "Mix", 0, 40, 350, 130, 20});
    rows.push_back({Kind::knob, "", 873, 40, 385, 60, 50});
    rows.push_back({Kind::label, "Dry", 0, 20, 437, 100, 18, kCenterText});
    rows.push_back({Kind::knob, "", 874, 110, 385, 60, 50});
    rows.push_back({Kind::label, "Wet", 0, 90, 437, 100, 18, kCenterText});
    rows.push_back({Kind::groupLabel, "Stereo", 0, 220, 350, 130, 20});
    rows.push_back({Kind::warningKnob, "", 871, 220, 385, 60, 50});
    rows.push_back({Kind::label, "Cross", 0, 200, 437, 100, 18, kCenterText});
    rows.push_back({Kind::warningKnob, "", 872, 290, 385, 60, 50});
    rows.push_back({Kind::label, "Spread", 0, 270, 437, 100, 18, kCenterText});
    rows.push_back({Kind::label, "Seed", 0, 110, 480, 80, 20, kCenterText});
    rows.push_back({Kind::seedNumber, "", 870, 110, 510, 80, 20, 0});
    rows.push_back({Kind::knob, "", 875, 210, 485, 60, 50});
    rows.push_back({Kind::label, "Smooth", 0, 190, 537, 100, 18, kCenterText});
    // The bar boxes' element counts are 256, 256, 256, 64, 16 and 4, which makes 852 bars with ids
    // 0 to 851.
    rows.push_back({Kind::logBars, "Time", -1, 430, 20, 512, 180, 256, 0.0f, false});
    rows.push_back({Kind::logScroll, "", 0, 430, 199, 512, 10});
    rows.push_back({Kind::linearBars, "InnerFeed", -1, 430, 230, 512, 180, 256, 0.5f, false});
    rows.push_back({Kind::linearScroll, "", 0, 430, 409, 512, 10});
    rows.push_back({Kind::linearBars, "D1 Feed", -1, 430, 440, 512, 180, 256, 0.5f, false});
    rows.push_back({Kind::linearScroll, "", 0, 430, 619, 512, 10});
    rows.push_back({Kind::linearBars, "D2 Feed", -1, 1002, 20, 256, 180, 64, 0.5f, false});
    rows.push_back({Kind::linearBars, "D3 Feed", -1, 1002, 230, 256, 180, 16, 0.5f, true});
    rows.push_back({Kind::linearBars, "D4 Feed", -1, 1002, 440, 256, 180, 4, 0.5f, true});
    rows.push_back({Kind::splash, "Brimlark", 0, 110, 590, 170, 40});
    // The widest view: 20 + 1238 = 1258 and 20 + 610 = 630, leaving the same 20-pixel margin
    // inside the 1278 by 650 frame.
    rows.push_back({Kind::credits, "", 0, 20, 20, 1238, 610});
    return rows;
}

// typeid matches only the exact class; a subclass of the expected one fails.
const std::type_info& classOf(Kind kind)
{
    switch (kind) {
    case Kind::groupLabel: return typeid(GroupLabel);
    case Kind::label: return typeid(Label);
    case Kind::logNumber: return typeid(LogKnob);
    case Kind::linearNumber: return typeid(LinearKnob);
    case Kind::seedNumber: return typeid(SeedKnob);
    case Kind::checkBox: return typeid(CheckBox<Pelmor::Style::main>);
    case Kind::panic: return typeid(PanicButton);
    case Kind::knob: return typeid(Knob<Pelmor::Style::main>);
    case Kind::warningKnob: return typeid(Knob<Pelmor::Style::warning>);
    case Kind::logBars: return typeid(LogBox);
    case Kind::linearBars: return typeid(LinearBox);
    case Kind::logScroll: return typeid(ScrollBar<LogBox*>);
    case Kind::linearScroll: return typeid(ScrollBar<LinearBox*>);
    case Kind::splash: return typeid(Vst::SplashLabel);
    case Kind::credits: return typeid(Vst::CreditView);
    }
    // Reached by no listed kind; typeid(void) matches no view.
    return typeid(void);
}

// Fatal failures here return from this helper only; the view's other checks still run.
void expectFont(const CFontDesc* font, double size, int32_t style, const std::string& what)
{
    ASSERT_NE(font, nullptr) << what;
    EXPECT_EQ(font->getName(), "sans-serif") << what;
    EXPECT_EQ(font->getSize(), size) << what;
    EXPECT_EQ(font->getStyle(), style) << what;
    // The view holds the only reference.
    EXPECT_EQ(font->getNbReference(), 1) << what;
}

bool isNumber(Kind k) { return k == Kind::logNumber || k == Kind::linearNumber || k == Kind::seedNumber; }
bool isBars(Kind k) { return k == Kind::logBars || k == Kind::linearBars; }

// Each view against its row: class, rectangle, tag, listener, visibility, order, font
// and the row's own settings.
void expectLayout(Vst::Editor* editor)
{
    CFrame* frame = editor->getFrame();
    const std::vector<Row> rows = layoutTable();
    // Guards getView(i) below: both counts must agree before any row is compared.
    ASSERT_EQ(rows.size(), 54u);
    ASSERT_EQ(frame->getNbViews(), 54u);
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 1278, 650));
    EXPECT_EQ(frame->getBackgroundColor(), editor->palette.background);
    // The editor as a listener, the pointer each control stores.
    auto* listener = static_cast<IControlListener*>(editor);

    for (uint32_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        CView* view = frame->getView(i);
        const std::string what = "view " + std::to_string(i + 1) + " " + row.text;
        SCOPED_TRACE(what);
        ASSERT_NE(view, nullptr);
        // Fatal, since the static_casts below trust the class.
        ASSERT_EQ(typeid(*view), classOf(row.kind));
        // CRect takes left, top, right and bottom: the Time box row gives (430, 20, 942, 200).
        EXPECT_EQ(view->getViewSize(), CRect(row.left, row.top, row.left + row.width, row.top + row.height));
        auto* control = dynamic_cast<CControl*>(view);
        // Every view in the layout, labels included, derives from CControl.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->getTag(), row.tag);
        // Bar boxes have no listener; they hold the editor directly, as checked below.
        EXPECT_EQ(control->getListener(), isBars(row.kind) ? nullptr : listener);
        // The credit view is built hidden; every other view shows at open.
        EXPECT_EQ(view->isVisible(), row.kind != Kind::credits);
        // Only the number boxes and the bar boxes take focus.
        EXPECT_EQ(view->wantsFocus(), isNumber(row.kind) || isBars(row.kind));

        switch (row.kind) {
        case Kind::groupLabel: {
            auto v = static_cast<GroupLabel*>(view);
            EXPECT_EQ(v->text, row.text);
            EXPECT_EQ(v->lineWidth, 2.0);
            EXPECT_EQ(v->margin, 10.0);
            expectFont(v->fontId, 12, kBoldFace, what);
            break;
        }
        case Kind::label: {
            auto v = static_cast<Label*>(view);
            EXPECT_EQ(v->text, row.text);
            EXPECT_EQ(v->align, row.setting);
            expectFont(v->fontId, 12, kNormalFace, what);
            break;
        }
        case Kind::logNumber:
        case Kind::linearNumber:
        case Kind::seedNumber: {
            auto number = [&](auto* v) {
                EXPECT_EQ(v->precision, row.setting);
                EXPECT_EQ(v->offset, 0);
                EXPECT_FALSE(v->isDecibel);
                expectFont(v->fontId, 12, kNormalFace, what);
            };
            if (row.kind == Kind::logNumber) {
                auto v = static_cast<LogKnob*>(view);
                number(v);
                // Compared by address: the knob holds the shared scale itself, tag 852's the
                // multiplier's, tag 858's the offset's.
                EXPECT_EQ(&v->scale, row.tag == 852 ? &Scales::timeMultiply : &Scales::timeOffsetRange);
                // The sensitivities hold float values widened to double, so they are compared with
                // the float constants.
                EXPECT_EQ(v->sensitivity, static_cast<double>(0.002f));
                EXPECT_EQ(v->lowSensitivity, static_cast<double>(0.0002f));
            } else if (row.kind == Kind::linearNumber) {
                auto v = static_cast<LinearKnob*>(view);
                number(v);
                EXPECT_EQ(&v->scale, &Scales::unitScale);
            } else {
                auto v = static_cast<SeedKnob*>(view);
                number(v);
                EXPECT_EQ(&v->scale, &Scales::seed);
                EXPECT_EQ(v->sensitivity, static_cast<double>(0.001f));
                EXPECT_EQ(v->lowSensitivity, 1.0 / 16777215.0);
            }
            break;
        }
        case Kind::checkBox: {
            auto v = static_cast<CheckBox<Pelmor::Style::main>*>(view);
            EXPECT_EQ(v->label, "");
            EXPECT_EQ(v->textSize, 12.0);
            expectFont(v->fontId, 12, kNormalFace, what);
            break;
        }
        case Kind::panic: {
            auto v = static_cast<PanicButton*>(view);
            EXPECT_EQ(v->label, row.text);
            EXPECT_EQ(v->editor, editor);
            expectFont(v->fontId, 18, kNormalFace, what);
            break;
        }
        case Kind::knob:
        case Kind::warningKnob:
            break;
        case Kind::logBars:
        case Kind::linearBars: {
            auto v = static_cast<ArrayControl*>(view);
            EXPECT_EQ(v->editor, editor);
            // Fatal, since the loop below indexes the ids by the element count.
            ASSERT_EQ(v->id.size(), static_cast<size_t>(row.setting));
            auto bars = [&](auto* box) {
                EXPECT_EQ(box->name, row.text);
                EXPECT_EQ(box->zeroLine, row.zeroLine);
                EXPECT_EQ(box->sendWhileDrawing, row.sendWhileDrawing);
                expectFont(box->indexFont, 10, kBoldFace, what + " index font");
                expectFont(box->nameFont, 24, kNormalFace, what + " name font");
            };
            if (row.kind == Kind::logBars)
                bars(static_cast<LogBox*>(view));
            else
                bars(static_cast<LinearBox*>(view));
            // A box's ids are consecutive from its first.
            for (size_t e = 0; e < v->id.size(); ++e)
                ASSERT_EQ(v->id[e], v->id[0] + e);
            break;
        }
        case Kind::logScroll:
            // A scroll bar sits right after its box in the frame and refers to it.
            EXPECT_EQ(static_cast<ScrollBar<LogBox*>*>(view)->barBox, frame->getView(i - 1));
            break;
        case Kind::linearScroll:
            EXPECT_EQ(static_cast<ScrollBar<LinearBox*>*>(view)->barBox, frame->getView(i - 1));
            break;
        case Kind::splash: {
            auto v = static_cast<Vst::SplashLabel*>(view);
            EXPECT_EQ(v->label, row.text);
            // The splash label sits right before the credit view and refers to it.
            EXPECT_EQ(v->creditView, frame->getView(i + 1));
            EXPECT_EQ(v->defaultBorderWidth, 1.0);
            EXPECT_EQ(v->highlightBorderWidth, 2.0);
            expectFont(v->fontId, 18, kBoldFace, what);
            break;
        }
        case Kind::credits: {
            auto v = static_cast<Vst::CreditView*>(view);
            expectFont(v->fontIdTitle, 18, kBoldFace, what + " title");
            expectFont(v->fontIdText, 12, kNormalFace, what + " text");
            break;
        }
        }
    }
}

// The three maps name exactly the layout's controls, all of them in the current frame.
void expectMaps(Vst::Editor* editor)
{
    CFrame* frame = editor->getFrame();
    // 24 single controls, 6 bar boxes and 852 bar ids in all.
    EXPECT_EQ(editor->controlMap.size(), 24u);
    EXPECT_EQ(editor->arrayControlOwners.size(), 6u);
    EXPECT_EQ(editor->arrayControlMap.size(), 852u);
    for (ParamID id = 852; id <= 875; ++id) {
        ASSERT_EQ(editor->controlMap.count(id), 1u) << id;
        CControl* control = editor->controlMap.at(id);
        EXPECT_EQ(control->getTag(), static_cast<int32_t>(id));
        // A map entry outside the current frame would point at a closed window's control.
        EXPECT_TRUE(frame->isChild(control)) << id;
        // The frame's reference and the map's.
        EXPECT_EQ(control->getNbReference(), 2) << id;
    }
    EXPECT_EQ(editor->controlMap.count(ParameterID::bypass), 0u);
    // The first id of each box: 0, 256, 512, 768, 768 + 64 = 832, 832 + 16 = 848.
    const ParamID owners[] = {0, 256, 512, 768, 832, 848};
    for (ParamID first : owners) {
        ASSERT_EQ(editor->arrayControlOwners.count(first), 1u) << first;
        ArrayControl* box = editor->arrayControlOwners.at(first);
        EXPECT_TRUE(frame->isChild(box));
        // The frame's, the owner map's and the scroll bar's (for the three long ones).
        EXPECT_EQ(box->getNbReference(), box->id.size() == 256 ? 3 : 2) << first;
        for (uint32_t id : box->id)
            EXPECT_EQ(editor->arrayControlMap.at(id), box) << id;
    }
}

} // namespace

TEST(EditorLayout, FiftyFourViewsInPlaceAfterOpenAndAfterAReopen)
{
    Session session;
    Vst::Editor* editor = session.createEditor();
    ASSERT_NE(editor, nullptr);
    openWithoutWindow(editor);
    expectLayout(editor);
    expectMaps(editor);

    // Held here, so that the second window's controls cannot reuse their memory.
    std::vector<SharedPointer<CControl>> first;
    // Each SharedPointer adds a reference, so the first window's controls survive the close.
    for (auto& [id, control] : editor->controlMap)
        first.emplace_back(control);
    std::vector<SharedPointer<ArrayControl>> firstBoxes;
    for (auto& [id, box] : editor->arrayControlOwners)
        firstBoxes.emplace_back(box);

    editor->close();
    EXPECT_EQ(editor->getFrame(), nullptr);
    // The maps keep the closed window's controls, alive, until a reopen replaces them.
    EXPECT_EQ(editor->controlMap.size(), 24u);
    // With the frame gone, only the map and this test hold the Wet knob.
    EXPECT_EQ(editor->controlMap.at(874)->getNbReference(), 2); // the map's and this test's

    openWithoutWindow(editor);
    expectLayout(editor);
    expectMaps(editor);
    // The first window's controls were let go by the maps: only this test holds them.
    for (const auto& old : first) {
        // A count of 1 shows the reopen dropped the map's reference instead of keeping it
        // alongside the new one.
        EXPECT_EQ(old->getNbReference(), 1);
        for (auto& [id, control] : editor->controlMap)
            EXPECT_NE(control, old.get());
    }
    for (const auto& old : firstBoxes) {
        EXPECT_EQ(old->getNbReference(), 1);
        // Fatal, so one stale box stops the loop over all 852 entries.
        for (auto& [id, box] : editor->arrayControlMap)
            ASSERT_NE(box, old.get());
    }

    // A host update reaches the second window's controls.
    session.controller->setParamNormalized(ParameterID::wet, 0.125);
    // The control stores a float, so the match is within float precision.
    EXPECT_FLOAT_EQ(editor->controlMap.at(ParameterID::wet)->getValueNormalized(), 0.125f);
    session.controller->setParamNormalized(ParameterID::d4Feed3, 0.875);
    // D4 Feed 3 is the fourth element of the four-bar D4 box; the box keeps the exact double.
    EXPECT_EQ(editor->arrayControlMap.at(ParameterID::d4Feed3)->value[3], 0.875);
    // Drops the reference createView handed over.
    editor->release();
}

TEST(EditorLayout, ControlsShowTheControllersStateAndTheTablesDefaults)
{
    const std::vector<uint8> state = unusualState();
    Session session(&state);
    Vst::Editor* editor = session.createEditor();
    openWithoutWindow(editor);
    const Synth::GlobalParameter table;

    for (ParamID id = 852; id <= 875; ++id) {
        SCOPED_TRACE(id);
        CControl* control = editor->controlMap.at(id);
        const double shown = session.controller->getParamNormalized(id);
        // Fatal if a value sits on its default, since the checks below could then pass without
        // reading the state.
        ASSERT_NE(static_cast<float>(shown), static_cast<float>(table.getDefaultNormalized(id)));
        // The control keeps a float, so the controller's double is rounded the same way for the
        // comparison.
        EXPECT_EQ(control->getValueNormalized(), static_cast<float>(shown));
        const bool isSwitch = id >= ParameterID::timeModulation && id <= ParameterID::d4FeedModulation;
        // The switches keep the kit's starting default (0.5); everything else takes the table's.
        EXPECT_EQ(control->getDefaultValue(), isSwitch ? 0.5f : static_cast<float>(table.getDefaultNormalized(id)));
    }
    for (auto& [first, box] : editor->arrayControlOwners) {
        for (size_t e = 0; e < box->id.size(); ++e) {
            const ParamID id = box->id[e];
            // The bar boxes keep doubles, so values and defaults must match exactly.
            ASSERT_EQ(box->value[e], session.controller->getParamNormalized(id)) << id;
            ASSERT_NE(box->value[e], table.getDefaultNormalized(id)) << id;
            ASSERT_EQ(box->defaultValue[e], table.getDefaultNormalized(id)) << id;
        }
    }
    editor->release();
}

TEST(EditorLayout, DefaultsAreThePlainValuesTheUserExpectsBack)
{
    Session session;
    Vst::Editor* editor = session.createEditor();
    openWithoutWindow(editor);
    // Maps a control's normalized default through its number box's scale; other controls give the
    // normalized value back.
    auto plainDefault = [&](ParamID id) -> double {
        CControl* control = editor->controlMap.at(id);
        const double n = control->getDefaultValue();
        if (auto v = dynamic_cast<LogKnob*>(control))
            return v->scale.map(n);
        if (auto v = dynamic_cast<LinearKnob*>(control))
            return v->scale.map(n);
        if (auto v = dynamic_cast<SeedKnob*>(control))
            return v->scale.map(n);
        return n;
    };
    // Every multiplier, from Time to D4 Feed, defaults to a plain 1.
    for (ParamID id = ParameterID::timeMultiply; id <= ParameterID::d4FeedMultiply; ++id)
        EXPECT_NEAR(plainDefault(id), 1.0, 1e-6) << id;
    EXPECT_NEAR(plainDefault(ParameterID::timeOffsetRange), 0.05, 1e-6);
    for (ParamID id = ParameterID::innerFeedOffsetRange; id <= ParameterID::d4FeedOffsetRange; ++id)
        EXPECT_EQ(plainDefault(id), 0.0) << id;
    EXPECT_EQ(plainDefault(ParameterID::seed), 0.0);
    // The knobs' defaults sit at the middle of their travel.
    for (ParamID id : {ParameterID::dry, ParameterID::wet, ParameterID::smoothness, ParameterID::stereoCross,
                       ParameterID::stereoSpread})
        EXPECT_EQ(editor->controlMap.at(id)->getDefaultValue(), 0.5f) << id;
    editor->release();
}

// A right click at each view's centre: the Dry knob row (40, 385, 60, 50) is clicked at (70, 410).
TEST(EditorLayout, RightClicksAskTheHostOnlyForParameterViews)
{
    Session session;
    TestHost::ContextMenu menu;
    session.handler.menu = &menu;
    Vst::Editor* editor = session.createEditor();
    openWithoutWindow(editor);
    CFrame* frame = editor->getFrame();
    const std::vector<Row> rows = layoutTable();
    for (uint32_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // Skipped because it is hidden until the splash label's right click shows it.
        if (row.kind == Kind::credits)
            continue;
        SCOPED_TRACE("view " + std::to_string(i + 1));
        session.handler.menuRequests.clear();
        CPoint where(row.left + row.width / 2, row.top + row.height / 2);
        // These platform calls take the point by non-const reference, so it is passed as a local.
        frame->platformOnMouseDown(where, CButtonState(kRButton));
        frame->platformOnMouseUp(where, CButtonState(kRButton));
        // Tag 0 views, such as labels, the panic button, scroll bars and the splash label, ask for
        // no menu.
        if (row.tag == 0) {
            EXPECT_TRUE(session.handler.menuRequests.empty());
        } else {
            ASSERT_EQ(session.handler.menuRequests.size(), 1u);
            EXPECT_TRUE(session.handler.menuRequests[0].hasParameter);
            EXPECT_EQ(session.handler.menuRequests[0].id, static_cast<ParamID>(row.tag));
        }
    }
    // Nothing a right click did reached the host as an edit.
    EXPECT_TRUE(session.handler.edits.empty());

    // The right click on the splash label showed the panel; shown, it takes every right
    // click and asks for nothing.
    ASSERT_TRUE(frame->getView(53)->isVisible());
    session.handler.menuRequests.clear();
    // The Wet knob's centre, 110 + 30 and 385 + 25; only a press is sent.
    CPoint overKnob(140, 410);
    frame->platformOnMouseDown(overKnob, CButtonState(kRButton));
    EXPECT_TRUE(session.handler.menuRequests.empty());
    EXPECT_TRUE(frame->getView(53)->isVisible());
    editor->release();
    // The editor kept no reference on the host's menu once released.
    EXPECT_EQ(menu.refs(), 1u);
}

TEST(EditorLayout, CtrlClickPutsANumberBoxAndAKnobBackToTheTablesDefault)
{
    const std::vector<uint8> state = unusualState();
    Session session(&state);
    Vst::Editor* editor = session.createEditor();
    openWithoutWindow(editor);
    CFrame* frame = editor->getFrame();
    const Synth::GlobalParameter table;
    struct Case {
        ParamID id;
        CPoint where;
    };
    // Each point is a control's centre: Wet at (140, 410), the Time offset box at (240, 90), the
    // seed box at (150, 520).
    for (const Case& c : {Case{ParameterID::wet, {140, 410}}, Case{ParameterID::timeOffsetRange, {240, 90}},
                          Case{ParameterID::seed, {150, 520}}}) {
        SCOPED_TRACE(c.id);
        session.handler.edits.clear();
        // Copied, since the mouse calls take a non-const reference.
        CPoint where = c.where;
        frame->platformOnMouseDown(where, CButtonState(kLButton | kControl));
        frame->platformOnMouseUp(where, CButtonState(kLButton | kControl));
        // The default is rounded to float, the precision the control keeps, and that rounded value
        // is what reaches the host.
        const double def = static_cast<float>(table.getDefaultNormalized(c.id));
        using TestHost::Edit;
        // A ctrl-click is one whole edit: begin, a single perform at the default, end.
        EXPECT_EQ(session.handler.edits, (std::vector<Edit>{{Edit::begin, c.id, 0.0},
                                                            {Edit::perform, c.id, def},
                                                            {Edit::end, c.id, 0.0}}));
        EXPECT_EQ(session.controller->getParamNormalized(c.id), def);
        EXPECT_EQ(editor->controlMap.at(c.id)->getValueNormalized(), static_cast<float>(def));
    }
    editor->release();
}

TEST(EditorLayout, PictureOfTheEditorAsItOpens)
{
    Session session;
    Vst::Editor* editor = session.createEditor();
    openWithoutWindow(editor);
    Canvas canvas(1278, 650);
    editor->getFrame()->platformDrawRect(*canvas.get(), CRect(0, 0, 1278, 650));
    canvas.save("editor.png");
    // Read back from the test output folder, where the canvas is expected to have saved it.
    const Picture drawn = Picture::load(std::string(BRIMLARK_TEST_OUTPUT_DIR) + "/editor.png");
    ASSERT_EQ(drawn.width, 1278);

    // The README's picture: BRIMLARK_UPDATE_DOCS=1 writes it again after a layout change.
    const std::string committed = std::string(BRIMLARK_SOURCE_DIR) + "/docs/editor.png";
    // Any value, even an empty one or 0, rewrites the committed picture, since only presence is
    // checked.
    if (std::getenv("BRIMLARK_UPDATE_DOCS")) {
        ASSERT_TRUE(drawn.save(committed));
    }
    const Picture expected = Picture::load(committed);
    ASSERT_EQ(expected.width, 1278) << committed;
    ASSERT_EQ(expected.height, 650);
    // Font versions may move a glyph's edge; a moved or missing view changes far more.
    EXPECT_LT(PanelsTest::differingPixels(drawn, expected), 1278u * 650u / 500u);

    // The window's background and a few views' own colours where the layout puts them.
    const Palette& p = editor->palette;
    EXPECT_EQ(canvas.at(5, 5), p.background);
    // The Time box spans 430 to 942, so x = 430 is its border.
    EXPECT_EQ(canvas.at(430, 100), p.border);       // the Time box's left edge
    EXPECT_EQ(canvas.at(110, 300), p.border);       // the panic button's left edge
    // Inside the panic button, which spans 110 to 280 and 280 to 320.
    EXPECT_EQ(canvas.at(150, 300), p.boxBackground); // inside it
    EXPECT_EQ(canvas.at(110, 610), p.border);       // the splash label's left edge
    editor->release();
}

// Run in the sanitizer tree, where LeakSanitizer checks what is left at exit.
TEST(EditorLayout, OpeningReopeningAndReleasingLeavesNothingBehind)
{
    Session session;
    for (int round = 0; round < 10; ++round) {
        Vst::Editor* editor = session.createEditor();
        openWithoutWindow(editor);
        editor->close();
        openWithoutWindow(editor);
        // A different Time bar each round, set while the second window is open.
        session.controller->setParamNormalized(ParameterID::time0 + round, 0.25);
        // Every other round the host lets the view go while its window is still open.
        if (round % 2 == 0)
            editor->close();
        // The controller tracks its open editors; one while this view lives, none after its
        // release.
        EXPECT_EQ(session.controller->editors.size(), 1u);
        editor->release();
        EXPECT_TRUE(session.controller->editors.empty());
    }
}
