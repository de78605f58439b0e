/*
 * Builds the plugin window's controls at fixed pixel positions. prepareUI lays out the Multiplier
 * grid, the mix and stereo knobs, the seed, six bar graphs and a hidden credits panel. Each add
 * helper creates a view, loads the controller's current normalized value, and for knobs and bar
 * boxes also loads the parameter's default. It then adds the view to the frame and registers
 * parameter controls in the editor's maps under their ids. The explicit instantiations at the end
 * provide the styles and scales that prepareUI and other users need.
 */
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

#include <vector>

namespace Steinberg {
namespace Vst {

using namespace VSTGUI;
using Pelmor::Style;

namespace {

// The kit's rectangles are (left, top, right, bottom).
CRect box(double left, double top, double width, double height)
{
    // Converts a width and height into the kit's right and bottom edges: box(40, 380, 60, 50)
    // spans 40..100 by 380..430.
    return CRect(left, top, left + width, top + height);
}

// The view it is handed to keeps this reference.
CFontDesc* newFont(double size, int32_t style = kNormalFace)
{
    return new CFontDesc("sans-serif", size, style);
}

constexpr double textSize = 12;

} // namespace

Label* Editor::addLabel(const std::string& name, CHoriTxtAlign align, double left, double top, double width,
                        double height, double textSize_)
{
    // Labels are added to the frame only, with no map entry, since they stand for no parameter.
    auto label = new Label(box(left, top, width, height), this, palette, name, align, newFont(textSize_));
    frame->addView(label);
    return label;
}

GroupLabel* Editor::addGroupLabel(const std::string& name, double left, double top, double width, float height,
                                  float textSize_)
{
    auto label = new GroupLabel(box(left, top, width, height), this, palette, name, newFont(textSize_, kBoldFace));
    frame->addView(label);
    return label;
}

Label* Editor::addKnobLabel(const std::string& name, int32 labelPosition, double left, double top, double width,
                            double height, double margin, double textSize_)
{
    // Position 3 puts left-aligned text to the right of the knob, twice the knob's width. Every
    // other value centres a caption under the knob. Example for Dry (left 40, top 380, width 60,
    // margin 10, text 12): the caption spans x 20..120, from y 437, 18 high.
    if (labelPosition == 3)
        return addLabel(name, kLeftText, left + width + margin, top, 2 * width, width, textSize_);
    return addLabel(name, kCenterText, left - 2 * margin, top + height - 0.25 * textSize_, width + 4 * margin,
                    1.5 * textSize_, textSize_);
}

template <Style style>
std::pair<Knob<style>*, Label*> Editor::addKnob(const std::string& name, ParamID id, int32 labelPosition, double left,
                                                double top, double width, double margin, double textSize_,
                                                double labelMargin)
{
    // The control area is inset by margin at top and bottom. A 60-wide knob with margin 5 gets a
    // 60 × 50 box, so it draws with radius 25.
    auto knob = new Knob<style>(box(left, top + margin, width, width - 2 * margin), this, static_cast<int32_t>(id),
                                palette);
    knob->setValueNormalized(static_cast<float>(controller->getParamNormalized(id)));
    // The default is what the knob's default tick marks.
    knob->setDefaultValue(static_cast<float>(param->getDefaultNormalized(static_cast<int32>(id))));
    frame->addView(knob);
    addToControlMap(id, knob);
    // The width is passed as the height, so the caption treats the knob's area as square.
    Label* caption = addKnobLabel(name, labelPosition, left, top, width, width, labelMargin, textSize_);
    return {knob, caption};
}

CheckBox<Style::main>* Editor::addCheckBox(const std::string& name, ParamID id, double left, double top, double width,
                                           double height, double textSize_)
{
    auto checkBox = new CheckBox<Style::main>(box(left, top, width, height), this, static_cast<int32_t>(id), name,
                                              newFont(textSize_), palette);
    // The text size also sets the gap between the box and its label text.
    checkBox->setTextSize(textSize_);
    // A switch takes no default from the table.
    checkBox->setValueNormalized(static_cast<float>(controller->getParamNormalized(id)));
    frame->addView(checkBox);
    addToControlMap(id, checkBox);
    return checkBox;
}

template <typename Scale>
TextKnob<Scale, Style::main>* Editor::addTextKnob(ParamID id, const Scale& scale, bool isDecibel, int32 precision,
                                                  int32 offset, double left, double top, double width, double height,
                                                  double textSize_)
{
    auto knob = new TextKnob<Scale, Style::main>(box(left, top, width, height), this, static_cast<int32_t>(id),
                                                 newFont(textSize_), palette, scale, isDecibel);
    knob->setValueNormalized(static_cast<float>(controller->getParamNormalized(id)));
    knob->setDefaultValue(static_cast<float>(param->getDefaultNormalized(static_cast<int32>(id))));
    knob->precision = precision;
    knob->offset = offset;
    frame->addView(knob);
    addToControlMap(id, knob);
    return knob;
}

template <typename Scale>
BarBox<Scale>* Editor::addBarBox(ParamID firstId, size_t count, const std::string& name, double left, double top,
                                 double width, double height)
{
    std::vector<uint32_t> ids(count);
    std::vector<double> values(count);
    std::vector<double> defaults(count);
    for (size_t i = 0; i < count; ++i) {
        // The parameters must have consecutive ids: time0 with count 256 covers time0 through
        // time0 + 255.
        ids[i] = firstId + static_cast<ParamID>(i);
        values[i] = controller->getParamNormalized(ids[i]);
        defaults[i] = param->getDefaultNormalized(static_cast<int32>(ids[i]));
    }
    auto barBox = new BarBox<Scale>(this, box(left, top, width, height), ids, values, defaults, palette);
    barBox->name = name;
    frame->addView(barBox);
    // The editor keeps one reference under the first id; an earlier window's box goes.
    addToArrayControlMap(barBox);
    return barBox;
}

template std::pair<Knob<Style::main>*, Label*> Editor::addKnob<Style::main>(const std::string&, ParamID, int32, double,
                                                                            double, double, double, double, double);
template std::pair<Knob<Style::warning>*, Label*> Editor::addKnob<Style::warning>(const std::string&, ParamID, int32,
                                                                                  double, double, double, double,
                                                                                  double, double);
template TextKnob<Corvane::LinearScale<double>, Style::main>*
Editor::addTextKnob<Corvane::LinearScale<double>>(ParamID, const Corvane::LinearScale<double>&, bool, int32, int32,
                                                  double, double, double, double, double);
template TextKnob<Corvane::LogScale<double>, Style::main>*
Editor::addTextKnob<Corvane::LogScale<double>>(ParamID, const Corvane::LogScale<double>&, bool, int32, int32, double,
                                               double, double, double, double);
template BarBox<Corvane::LinearScale<double>>*
Editor::addBarBox<Corvane::LinearScale<double>>(ParamID, size_t, const std::string&, double, double, double, double);
template BarBox<Corvane::LogScale<double>>*
Editor::addBarBox<Corvane::LogScale<double>>(ParamID, size_t, const std::string&, double, double, double, double);

bool Editor::prepareUI()
{
    // Without a frame, controller or parameter table, nothing is built and the window reports
    // failure.
    if (!frame || !controller || !param)
        return false;

    using LinearBox = BarBox<Corvane::LinearScale<double>>;
    using LogBox = BarBox<Corvane::LogScale<double>>;

    // The Multiplier group: one row per parameter group, columns Base, Offset, Modulation.
    addGroupLabel("Multiplier", 20, 20, 350, 20, textSize);
    addLabel("Base", kCenterText, 110, 50, 80, 20, textSize);
    addLabel("Offset", kCenterText, 200, 50, 80, 20, textSize);
    addLabel("Modulation", kCenterText, 290, 50, 80, 20, textSize);
    const char* const rows[] = {"Time", "InnerFeed", "D1 Feed", "D2 Feed", "D3 Feed", "D4 Feed"};
    for (int i = 0; i < 6; ++i)
        addLabel(rows[i], kLeftText, 20, 80 + 30 * i, 80, 20, textSize);

    // Only the first row uses its own scale at 8 digits. The other five rows use unitScale at 4
    // digits. Row i edits parameter timeMultiply + i, in the order of the row labels above.
    addTextKnob(ParameterID::timeMultiply, Scales::timeMultiply, false, 8, 0, 110, 80, 80, 20, textSize);
    for (int i = 1; i < 6; ++i)
        addTextKnob(ParameterID::timeMultiply + i, Scales::unitScale, false, 4, 0, 110, 80 + 30 * i, 80, 20,
                    textSize);
    addTextKnob(ParameterID::timeOffsetRange, Scales::timeOffsetRange, false, 8, 0, 200, 80, 80, 20, textSize);
    for (int i = 1; i < 6; ++i)
        addTextKnob(ParameterID::timeOffsetRange + i, Scales::unitScale, false, 4, 0, 200, 80 + 30 * i, 80, 20,
                    textSize);
    // The Modulation column is a checkbox per row, with no text.
    for (int i = 0; i < 6; ++i)
        addCheckBox("", ParameterID::timeModulation + i, 325, 80 + 30 * i, 80, 20, textSize);

    frame->addView(new PanicButton(box(110, 280, 170, 40), this, this, "Panic!", newFont(18), palette));

    addGroupLabel("Mix", 40, 350, 130, 20, textSize);
    addKnob<Style::main>("Dry", ParameterID::dry, 2, 40, 380, 60, 5, textSize, 10);
    addKnob<Style::main>("Wet", ParameterID::wet, 2, 110, 380, 60, 5, textSize, 10);

    addGroupLabel("Stereo", 220, 350, 130, 20, textSize);
    addKnob<Style::warning>("Cross", ParameterID::stereoCross, 2, 220, 380, 60, 5, textSize, 10);
    addKnob<Style::warning>("Spread", ParameterID::stereoSpread, 2, 290, 380, 60, 5, textSize, 10);

    addLabel("Seed", kCenterText, 110, 480, 80, 20, textSize);
    auto seed = addTextKnob(ParameterID::seed, Scales::seed, false, 0, 0, 110, 510, 80, 20, textSize);
    // One pixel of a fine drag moves the seed by about one.
    seed->sensitivity = static_cast<double>(0.001f);
    seed->lowSensitivity = 1.0 / Scales::seed.max;

    addKnob<Style::main>("Smooth", ParameterID::smoothness, 2, 210, 480, 60, 5, textSize, 10);

    // The bar graphs; the three long ones have a scroll bar along their bottom row.
    auto time = addBarBox<Corvane::LogScale<double>>(ParameterID::time0, 256, "Time", 430, 20, 512, 180);
    // The three 256-bar boxes and D2 Feed are set not to send while drawing. D3 and D4 Feed keep
    // the default, true.
    time->sendWhileDrawing = false;
    // The scroll bar starts at y 199, one pixel inside the box's bottom edge (20 + 180 = 200).
    frame->addView(new ScrollBar<LogBox*>(box(430, 199, 512, 10), this, time, palette));

    auto innerFeed =
        addBarBox<Corvane::LinearScale<double>>(ParameterID::innerFeed0, 256, "InnerFeed", 430, 230, 512, 180);
    // Every Feed box puts its zero line at mid-height, and the tools reflect and pull toward it.
    // Time keeps 0.
    innerFeed->zeroLine = 0.5f;
    innerFeed->sendWhileDrawing = false;
    frame->addView(new ScrollBar<LinearBox*>(box(430, 409, 512, 10), this, innerFeed, palette));

    auto d1Feed = addBarBox<Corvane::LinearScale<double>>(ParameterID::d1Feed0, 256, "D1 Feed", 430, 440, 512, 180);
    d1Feed->zeroLine = 0.5f;
    d1Feed->sendWhileDrawing = false;
    frame->addView(new ScrollBar<LinearBox*>(box(430, 619, 512, 10), this, d1Feed, palette));

    // The short boxes get no scroll bar: 64, 16 and 4 bars in a 256-pixel width.
    auto d2Feed = addBarBox<Corvane::LinearScale<double>>(ParameterID::d2Feed0, 64, "D2 Feed", 1002, 20, 256, 180);
    d2Feed->zeroLine = 0.5f;
    d2Feed->sendWhileDrawing = false;
    auto d3Feed = addBarBox<Corvane::LinearScale<double>>(ParameterID::d3Feed0, 16, "D3 Feed", 1002, 230, 256, 180);
    d3Feed->zeroLine = 0.5f;
    auto d4Feed = addBarBox<Corvane::LinearScale<double>>(ParameterID::d4Feed0, 4, "D4 Feed", 1002, 440, 256, 180);
    d4Feed->zeroLine = 0.5f;

    // The panel goes in last, so that once shown it lies over everything.
    auto credits = new CreditView(box(20, 20, 1238, 610), this, palette);
    credits->setVisible(false);
    // The splash receives the panel and is the only view that is given a pointer to it.
    auto splash = new SplashLabel(box(110, 590, 170, 40), this, credits, "Brimlark", palette);
    frame->addView(splash);
    frame->addView(credits);
    return true;
}

} // namespace Vst
} // namespace Steinberg
