// Host parameters and their container, and the controller's bounded text paths.
#include "platform/vst3/editcontroller.hpp"
#include "platform/vst3/parameter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// This counts destroyed Counted parameters so tests can observe when the container releases what
// it owns.
int parametersDeleted = 0;

struct Counted : Parameter {
    Counted(ParamID tag) : Parameter(u"Counted", tag) {}
    ~Counted() override { ++parametersDeleted; }
};

// The copy stops at the first null unit.
std::u16string str(const TChar* s)
{
    return std::u16string(s);
}

std::u16string shown(const Parameter& p, ParamValue v)
{
    String128 text;
    // Filling with '#' first means the result cannot come from zeros that happened to be in the
    // buffer.
    std::fill(std::begin(text), std::end(text), u'#');
    p.toString(v, text);
    return str(text);
}

TEST(ParameterText, DefaultTextsFollowTheStepCount)
{
    const Parameter continuous(u"Mix", 1, nullptr, 0.0, 0);
    const Parameter toggle(u"Switch", 2, nullptr, 0.0, 1);
    const Parameter stepped(u"Seed", 3, nullptr, 0.0, 16777215);
    struct Case {
        const Parameter* p;
        ParamValue v;
        const char16* expected;
    };
    const Case cases[] = {
        {&continuous, 0.25, u"0.2500"}, {&continuous, 1.0, u"1.0000"}, {&toggle, 0.0, u"Off"},
        {&toggle, 0.5, u"Off"},         {&toggle, 0.5000001, u"On"},    {&toggle, 1.0, u"On"},
        {&stepped, 0.5, u"0.5000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(*c.p, c.v), c.expected) << c.v;

    Parameter precise(u"Mix", 1);
    // The default precision is 4; at precision 2, the value 0.125 is shown as "0.12".
    EXPECT_EQ(precise.getPrecision(), 4);
    precise.setPrecision(2);
    EXPECT_EQ(shown(precise, 0.125), u"0.12");
}

// fromString skips leading space and ignores text after the number (" 0.25 %" gives 0.25). It
// clamps to 0..1, so 1.5 and inf become 1 and -2 becomes 0. nan, words, empty text and null are
// refused and leave v at its preset -1.
TEST(ParameterText, ParsesANumberAndLimitsIt)
{
    const Parameter p(u"Mix", 1);
    struct Case {
        const char16* text;
        bool ok;
        ParamValue value;
    };
    const Case cases[] = {
        {u"0.5", true, 0.5},   {u" 0.25 %", true, 0.25}, {u"1.5", true, 1.0}, {u"-2", true, 0.0},
        {u"inf", true, 1.0},   {u"nan", false, 0},       {u"On", false, 0},   {u"", false, 0},
    };
    for (const Case& c : cases) {
        ParamValue v = -1;
        EXPECT_EQ(p.fromString(c.text, v), c.ok) << testing::PrintToString(std::u16string(c.text));
        EXPECT_EQ(v, c.ok ? c.value : -1);
    }
    ParamValue v = -1;
    EXPECT_FALSE(p.fromString(nullptr, v));
}

TEST(ParameterValue, NormalizedValueStaysInRange)
{
    Parameter p(u"Mix", 1, nullptr, 0.5);
    EXPECT_EQ(p.getNormalized(), 0.5);
    EXPECT_TRUE(p.setNormalized(1.5));
    EXPECT_EQ(p.getNormalized(), 1.0);
    EXPECT_FALSE(p.setNormalized(1.0));
    EXPECT_TRUE(p.setNormalized(-0.1));
    EXPECT_EQ(p.getNormalized(), 0.0);
    EXPECT_FALSE(p.setNormalized(std::nan("")));
    EXPECT_EQ(p.getNormalized(), 0.0);
    EXPECT_EQ(p.toPlain(0.3), 0.3);
    EXPECT_EQ(p.toNormalized(0.7), 0.7);
}

TEST(ParameterInfoTexts, AreCutToTheirFields)
{
    const std::u16string longTitle(1000, u'T');
    // The arguments are title, tag, units, default, step count, flags, unit id and short title.
    // The 1000-unit title is cut to 127 units plus a terminator.
    const Parameter p(longTitle.c_str(), 7, u"dB", 0.25, 3, ParameterInfo::kCanAutomate, 2, u"T");
    const ParameterInfo& info = p.getInfo();
    EXPECT_EQ(str(info.title), std::u16string(127, u'T'));
    EXPECT_EQ(str(info.units), u"dB");
    EXPECT_EQ(str(info.shortTitle), u"T");
    EXPECT_EQ(info.id, 7u);
    EXPECT_EQ(info.stepCount, 3);
    EXPECT_EQ(info.defaultNormalizedValue, 0.25);
    EXPECT_EQ(info.unitId, 2);
    EXPECT_EQ(p.getNormalized(), 0.25);

    ParameterInfo raw{};
    std::fill(std::begin(raw.title), std::end(raw.title), u'R');
    // A source title that fills all 128 units with no terminator is also cut to 127 units.
    const Parameter fromInfo(raw);
    EXPECT_EQ(str(fromInfo.getInfo().title), std::u16string(127, u'R'));
}

// Lookup by index returns null below 0 and at the count. Lookup by tag searches the ids, and tag 0
// was never given. A parameter added without a tag (the default -1) takes its index, so the third
// gets id 2.
TEST(Container, FindsParametersByIndexAndTag)
{
    ParameterContainer container;
    Parameter* first = container.addParameter(u"A", nullptr, 0, 0.1, ParameterInfo::kCanAutomate, 5);
    Parameter* second = container.addParameter(u"B", u"ms", 1, 1.0, ParameterInfo::kIsBypass, 7, 0, u"b");
    Parameter* third = container.addParameter(u"C");  // tag -1: its index
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(container.getParameterCount(), 3);
    EXPECT_EQ(container.getParameterByIndex(0), first);
    EXPECT_EQ(container.getParameterByIndex(1), second);
    EXPECT_EQ(container.getParameterByIndex(3), nullptr);
    EXPECT_EQ(container.getParameterByIndex(-1), nullptr);
    EXPECT_EQ(container.getParameter(5), first);
    EXPECT_EQ(container.getParameter(7), second);
    EXPECT_EQ(container.getParameter(0), nullptr);
    EXPECT_EQ(third->getInfo().id, 2u);
    EXPECT_EQ(container.getParameter(2), third);
    EXPECT_EQ(str(second->getInfo().shortTitle), u"b");
    EXPECT_EQ(second->getInfo().stepCount, 1);
    EXPECT_EQ(second->getNormalized(), 1.0);
}

// The container takes over the creation reference, so the count stays at 1. A parameter with a tag
// already taken is refused and destroyed at once, and a null parameter is refused. Destroying the
// container releases the two it kept, bringing deletions to 3; removeAll releases immediately.
TEST(Container, OwnsWhatItIsGivenAndRefusesATakenTag)
{
    parametersDeleted = 0;
    {
        ParameterContainer container;
        auto* kept = new Counted(4);
        EXPECT_EQ(container.addParameter(kept), kept);
        EXPECT_EQ(kept->getRefCount(), 1);
        EXPECT_EQ(container.addParameter(new Counted(4)), nullptr);
        EXPECT_EQ(parametersDeleted, 1);  // the refused one is gone, the kept one stays
        EXPECT_EQ(container.getParameter(4), kept);
        EXPECT_EQ(container.addParameter(static_cast<Parameter*>(nullptr)), nullptr);
        container.addParameter(new Counted(9));
        EXPECT_EQ(container.getParameterCount(), 2);
    }
    EXPECT_EQ(parametersDeleted, 3);

    ParameterContainer cleared;
    cleared.addParameter(new Counted(1));
    cleared.removeAll();
    EXPECT_EQ(parametersDeleted, 4);
    EXPECT_EQ(cleared.getParameterCount(), 0);
    EXPECT_EQ(cleared.getParameter(1), nullptr);
}

// Writes all 128 units without a terminator, as a careless conversion might.
struct Overlong : Parameter {
    Overlong() : Parameter(u"Overlong", 1) {}
    // This writes all 128 units with no terminator, so any termination in the result must come
    // from the controller.
    void toString(ParamValue, String128 text) const override { std::fill(text, text + 128, u'x'); }
};

// Overlong sits at tag 1 and a continuous Mix at tag 2.
struct TextController : EditController {
    TextController()
    {
        parameters.addParameter(new Overlong);
        parameters.addParameter(u"Mix", nullptr, 0, 0.5, ParameterInfo::kCanAutomate, 2);
    }
};

TEST(ControllerText, HostBuffersStayTerminatedAndUnreadPastTheirSize)
{
    auto* controller = new TextController;
    void* obj = nullptr;
    ASSERT_EQ(controller->unknownCast()->queryInterface(IEditController::iid, &obj), kResultOk);
    auto* host = static_cast<IEditController*>(obj);
    // The query added a reference, so after the creation reference is released the host pointer is
    // the only holder. Its final release returning 0 destroys the controller.
    controller->release();

    String128 text;
    ASSERT_EQ(host->getParamStringByValue(1, 0.5, text), kResultOk);
    // The controller cuts Overlong's 128 units to 127 and terminates the text.
    EXPECT_EQ(str(text), std::u16string(127, u'x'));
    EXPECT_EQ(host->getParamStringByValue(2, 0.5, nullptr), kInvalidArgument);

    // A host text with no terminator inside 128 units: read at most that far.
    std::vector<TChar> typed(128, u'0');
    // The text is "1." followed by 126 zeros with no terminator; reading stops at 128 units and
    // parses 1.0.
    typed[0] = u'1';
    typed[1] = u'.';
    ParamValue v = -1;
    ASSERT_EQ(host->getParamValueByString(2, typed.data(), v), kResultOk);
    EXPECT_EQ(v, 1.0);
    std::vector<TChar> nonAscii(128, u'\u00E9');
    // A text made only of a non-ASCII character is refused with kResultFalse, and a null text with
    // kInvalidArgument.
    EXPECT_EQ(host->getParamValueByString(2, nonAscii.data(), v), kResultFalse);
    EXPECT_EQ(host->getParamValueByString(2, nullptr, v), kInvalidArgument);
    EXPECT_EQ(host->release(), 0u);
}

} // namespace
