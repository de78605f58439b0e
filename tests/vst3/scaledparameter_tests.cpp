// The plug-in's values registered as host parameters: texts, parsing, conversions
// and what the host lists after registration.
#include "parameters/parameters.hpp"
#include "parameters/scaledparameter.hpp"
#include "platform/vst3/editcontroller.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Copies a zero-terminated host TChar text into a std::u16string so gtest can compare and print
// it.
std::u16string str(const TChar* s)
{
    return std::u16string(s);
}

// Builds the expected text for a whole number printed with 16 decimals, e.g. zeros(u"1") is
// "1.0000000000000000".
std::u16string zeros(const char16_t* whole)
{
    return std::u16string(whole) + u"." + std::u16string(16, u'0');
}

// A controller that registers the whole table the way the plug-in's controller does,
// so the tests reach the parameters only through the host's interface.
struct RegisteringController : EditController {
    // Returns the base's failure unchanged. Otherwise it registers every entry of a fresh
    // GlobalParameter table and stops with kResultFalse at the first entry the container refuses.
    tresult initialize(FUnknown* context) override
    {
        const tresult result = EditController::initialize(context);
        if (result != kResultOk)
            return result;
        Synth::GlobalParameter table;
        for (auto& value : table.value)
            if (value->addParameter(parameters) != kResultOk)
                return kResultFalse;
        return kResultOk;
    }
    ParameterContainer& container() { return parameters; }
};

class Registered : public ::testing::Test {
protected:
    // The creation reference plus the one queryInterface adds make two, and the immediate release
    // leaves host holding the only one, so TearDown's release must return 0.
    void SetUp() override
    {
        object = new RegisteringController;
        void* obj = nullptr;
        ASSERT_EQ(object->unknownCast()->queryInterface(IEditController::iid, &obj), kResultOk);
        object->release();
        host = static_cast<IEditController*>(obj);
        ASSERT_EQ(host->initialize(nullptr), kResultOk);
    }
    void TearDown() override
    {
        host->terminate();
        EXPECT_EQ(host->release(), 0u);
    }

    // Fills the buffer with '#' first, so any unit the converter leaves unwritten shows up as '#'
    // instead of a leftover value.
    std::u16string text(ParamID id, ParamValue normalized)
    {
        String128 buffer;
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(host->getParamStringByValue(id, normalized, buffer), kResultOk);
        return str(buffer);
    }

    RegisteringController* object = nullptr;
    IEditController* host = nullptr;
};

TEST_F(Registered, EveryValueBecomesTheHostParameterWithItsId)
{
    ASSERT_EQ(host->getParameterCount(), 877);
    Synth::GlobalParameter table;
    // Host index n must be the table's entry n with id n, so one loop checks index, id, default
    // and step count together.
    for (int32 n = 0; n < 877; ++n) {
        ParameterInfo info{};
        ASSERT_EQ(host->getParameterInfo(n, info), kResultOk);
        EXPECT_EQ(info.id, static_cast<ParamID>(n));
        EXPECT_EQ(info.defaultNormalizedValue, table.value[n]->getDefaultNormalized()) << n;
        EXPECT_EQ(info.unitId, kRootUnitId);
        EXPECT_EQ(str(info.units), u"");
        EXPECT_EQ(str(info.shortTitle), u"");
        // Ids from timeModulation through seed, plus bypass, count as integer parameters with one
        // step, except seed with 16777215. Every other parameter is continuous with zero steps,
        // and only bypass carries kIsBypass.
        const bool integer = (n >= timeModulation && n <= seed) || n == bypass;
        const int32 steps = n == seed ? 16777215 : (integer ? 1 : 0);
        EXPECT_EQ(info.stepCount, steps) << n;
        EXPECT_EQ(info.flags, n == bypass ? ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass
                                          : ParameterInfo::kCanAutomate)
            << n;
        EXPECT_EQ(host->getParamNormalized(n), info.defaultNormalizedValue);
    }
    struct Title {
        ParamID id;
        const char16_t* title;
    };
    // Titles are checked at both ends of the time range and at a few other ids.
    const Title titles[] = {{time0, u"time0"},       {time255, u"time255"}, {innerFeed0, u"innerFeed0"},
                            {d4Feed3, u"d4Feed3"},   {seed, u"seed"},       {dry, u"dry"},
                            {bypass, u"bypass"}};
    for (const Title& t : titles) {
        ParameterInfo info{};
        ASSERT_EQ(host->getParameterInfo(static_cast<int32>(t.id), info), kResultOk);
        EXPECT_EQ(str(info.title), t.title);
    }
}

TEST_F(Registered, FloatingParametersShowPlainValuesWithSixteenDecimals)
{
    struct Case {
        ParamID id;
        ParamValue normalized;
        std::u16string expected;
    };
    // Worked values: dry shows plain 1 at 0.5, 0 at 0.0 and 4 at 1.0. innerFeed0 maps 0 to -1 and
    // 0.75 to 0.5, and time7 round-trips 0.1 through its scale's inverseMap.
    const Case cases[] = {
        {dry, 0.5, zeros(u"1")},
        {dry, 0.0, zeros(u"0")},
        {dry, 1.0, zeros(u"4")},
        {innerFeed0, 0.0, zeros(u"-1")},
        {innerFeed0, 0.75, u"0.5" + std::u16string(15, u'0')},
        {stereoSpread, 2.0, zeros(u"1")},  // limited by the scale
        {time7, Scales::time.inverseMap(0.1), u"0.1" + std::u16string(15, u'0')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.id, c.normalized), c.expected) << c.id << " " << c.normalized;
}

TEST_F(Registered, IntegerParametersKeepTheDefaultTexts)
{
    // Integer parameters keep the base texts: On/Off for the one-step bypass, and four decimals
    // for seed, whose normalized and plain values are equal here (0.5 gives 0.5, "0.25" parses to
    // 0.25).
    EXPECT_EQ(text(bypass, 1.0), u"On");
    EXPECT_EQ(text(bypass, 0.0), u"Off");
    EXPECT_EQ(text(seed, 0.5), u"0.5000");
    ParamValue v = -1;
    TChar typed[] = u"0.25";
    ASSERT_EQ(host->getParamValueByString(seed, typed, v), kResultOk);
    EXPECT_EQ(v, 0.25);
    EXPECT_EQ(host->normalizedParamToPlain(seed, 0.5), 0.5);
}

TEST_F(Registered, FloatingParametersParsePlainNumbers)
{
    struct Case {
        ParamID id;
        const char16_t* typed;
        tresult result;
        ParamValue normalized;
    };
    // Parsing takes the first number after leading spaces and ignores any text after it.
    // Out-of-range values clamp: 10 for time3 gives 1.0 and -7 for innerFeed0 gives 0.0. Text with
    // no number, empty text and "nan" answer kResultFalse and leave v at the -1 it started with.
    const Case cases[] = {
        {dry, u"2", kResultOk, std::sqrt(0.5)},
        {stereoSpread, u" 0.25 units", kResultOk, 0.25},
        {time3, u"10", kResultOk, 1.0},
        {innerFeed0, u"-7", kResultOk, 0.0},
        {dry, u"loud", kResultFalse, -1},
        {dry, u"", kResultFalse, -1},
        {dry, u"nan", kResultFalse, -1},
    };
    for (const Case& c : cases) {
        std::u16string typed(c.typed);
        ParamValue v = -1;
        EXPECT_EQ(host->getParamValueByString(c.id, typed.data(), v), c.result) << c.id;
        EXPECT_DOUBLE_EQ(v, c.normalized) << c.id;
    }
}

TEST_F(Registered, ConversionsGoThroughTheScale)
{
    // Both conversions clamp: normalized 1.5 gives innerFeed0's top plain value 1.0, and plain -3
    // gives normalized 0. setParamNormalized also clamps 1.5 to 1.0 yet still answers kResultOk.
    EXPECT_EQ(host->normalizedParamToPlain(innerFeed0, 1.5), 1.0);
    EXPECT_EQ(host->plainParamToNormalized(innerFeed0, -3.0), 0.0);
    EXPECT_EQ(host->normalizedParamToPlain(dry, 0.5), 1.0);
    EXPECT_DOUBLE_EQ(host->plainParamToNormalized(dry, 1.0), 0.5);
    EXPECT_EQ(host->setParamNormalized(dry, 1.5), kResultOk);
    EXPECT_EQ(host->getParamNormalized(dry), 1.0);
}

TEST_F(Registered, FloatingAndIntegerParametersAreDifferentClasses)
{
    const Parameter* floating = object->container().getParameter(dry);
    const Parameter* integer = object->container().getParameter(bypass);
    ASSERT_NE(floating, nullptr);
    ASSERT_NE(integer, nullptr);
    struct Case {
        const Parameter* p;
        FClassID name;
        bool askBase;
        bool expected;
    };
    // With askBase false, isTypeOf matches only the exact class name. With true it also matches
    // the bases up to FObject. A null name or an unrelated class never matches, and an integer
    // Parameter is not a ScaledParameter.
    const Case cases[] = {
        {floating, "ScaledParameter", false, true}, {floating, "Parameter", false, false},
        {floating, "Parameter", true, true},        {floating, "FObject", true, true},
        {floating, "FObject", false, false},        {floating, "EditController", true, false},
        {floating, nullptr, true, false},           {integer, "Parameter", false, true},
        {integer, "ScaledParameter", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.p->isTypeOf(c.name, c.askBase), c.expected) << (c.name ? c.name : "null") << c.askBase;
    EXPECT_STREQ(floating->isA(), "ScaledParameter");
    EXPECT_TRUE(floating->isA("ScaledParameter"));
    EXPECT_FALSE(floating->isA("Parameter"));
    // Floating parameters print 16 decimals, while integer ones keep the base precision of 4.
    EXPECT_EQ(floating->getPrecision(), 16);
    EXPECT_EQ(integer->getPrecision(), 4);
}

TEST(ScaledParameterAlone, BothScaleTypesShareTheClassNameAndKeepTheirScale)
{
    // Both template instances report the same isA name, and each one's scale member points at the
    // very scale object passed to it.
    const ScaledParameter<Corvane::LinearScale<double>> linear(u"l", 1, nullptr, 0.5, 0, 0, 0, nullptr,
                                                               Scales::feed);
    const ScaledParameter<Corvane::LogScale<double>> log(u"g", 2, nullptr, 0.5, 0, 0, 0, nullptr, Scales::gain);
    EXPECT_STREQ(linear.isA(), log.isA());
    EXPECT_EQ(linear.scale, &Scales::feed);
    EXPECT_EQ(log.scale, &Scales::gain);
    EXPECT_EQ(linear.getNormalized(), 0.5);
    // 1000 characters of digits in a host buffer: read no further than its 128 units.
    std::u16string typed(1000, u'9');
    ParamValue v = -1;
    // A thousand nines lie far above the gain scale's range, so the parsed value clamps to
    // normalized 1.0.
    EXPECT_TRUE(log.fromString(typed.c_str(), v));
    EXPECT_EQ(v, 1.0);
}

TEST(Registration, StopsWhenTheContainerRefusesAParameter)
{
    Synth::GlobalParameter table;
    ParameterContainer container;
    // Each value registers itself under its own id. A second add for an id already in the
    // container fails, and the count stays at the first two adds.
    ASSERT_EQ(table.value[dry]->addParameter(container), kResultOk);
    ASSERT_EQ(table.value[bypass]->addParameter(container), kResultOk);
    // The same ids again: the container refuses them, and the values say so.
    EXPECT_EQ(table.value[dry]->addParameter(container), kResultFalse);
    EXPECT_EQ(table.value[bypass]->addParameter(container), kResultFalse);
    EXPECT_EQ(container.getParameterCount(), 2);
}

} // namespace
