// Bounded UTF-16 text: nothing is written or read past the sizes given.
#include "platform/vst3/ustring.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Steinberg;

namespace {

std::u16string str(const char16* s)
{
    return std::u16string(s);
}

// A 128-unit buffer with guard units after it.
struct Guarded {
    // The guard units follow text directly inside the same object, so any write past the 128 units
    // changes a 'G'.
    char16 text[128];
    char16 guard[8];
    Guarded()
    {
        std::fill(std::begin(text), std::end(text), u'#');
        std::fill(std::begin(guard), std::end(guard), u'G');
    }
    bool guardIntact() const
    {
        for (char16 g : guard)
            if (g != u'G')
                return false;
        return true;
    }
};

TEST(UString, LongInputIsCutAndTerminatedInsideTheBuffer)
{
    // Each input is 1000 units, far over the 128-unit buffer. fromAscii, assign and append must
    // all stop at 127 units and put the terminator in the last one.
    const std::string ascii(1000, 'a');
    const std::u16string wide(1000, u'\u00E9');
    Guarded a, b, c;
    UString(a.text, 128).fromAscii(ascii.c_str());
    UString(b.text, 128).assign(wide.c_str());
    UString(c.text, 128).assign(u"head").append(wide.c_str());
    for (const Guarded* g : {&a, &b, &c}) {
        EXPECT_EQ(g->text[127], 0);
        EXPECT_EQ(str(g->text).size(), 127u);
        EXPECT_TRUE(g->guardIntact());
    }
    // append keeps what assign wrote first: "head" followed by the first é.
    EXPECT_EQ(str(c.text).substr(0, 5), u"head\u00E9");
}

TEST(UString, ReadsAnUnterminatedTextOnlyUpToItsSize)
{
    // Heap memory of exactly 128 units, so reading one more is caught by the address checker.
    std::vector<char16> text(128, u'7');
    UString view(text.data(), 128);
    // With no terminator in its 128 units, the length stops at 127. scanFloat reads those 127
    // sevens as 7.77…e126 without touching the unit beyond.
    EXPECT_EQ(view.getLength(), 127);
    double value = 0;
    ASSERT_TRUE(view.scanFloat(value));
    EXPECT_EQ(value, 7.77777777777777777e126);
    UString128 copy(text.data(), 128);
    EXPECT_EQ(copy.getLength(), 127);
}

TEST(UString, CopyToAlwaysTerminates)
{
    UString128 source;
    source.fromAscii("reverb");
    char16 small[4] = {u'x', u'x', u'x', u'x'};
    // copyTo writes at most size minus one units plus a terminator: size 4 gives "rev", size 0
    // writes nothing and size 1 writes only the terminator.
    source.copyTo(small, 4);
    EXPECT_EQ(str(small), u"rev");
    char16 untouched[1] = {u'x'};
    source.copyTo(untouched, 0);
    EXPECT_EQ(untouched[0], u'x');
    source.copyTo(untouched, 1);
    EXPECT_EQ(untouched[0], 0);
    // Assigning a text from inside the same buffer.
    source.assign(static_cast<const char16*>(source) + 2);
    EXPECT_EQ(str(source), u"verb");
}

TEST(UString, WidensAndNarrowsAscii)
{
    UString128 text;
    // Only the first 11 bytes are taken, and each of the two non-ASCII bytes becomes U+FFFD.
    // toAscii then answers false after writing the first 7 characters and a terminator into the
    // 8-byte target, while "dry" converts fully.
    text.fromAscii("Fx|Reverb\xC3\xA9", 11);
    EXPECT_EQ(str(text), u"Fx|Reverb\uFFFD\uFFFD");
    char narrow[8];
    EXPECT_FALSE(text.toAscii(narrow, sizeof(narrow)));
    EXPECT_STREQ(narrow, "Fx|Reve");
    text.fromAscii("dry");
    EXPECT_TRUE(text.toAscii(narrow, sizeof(narrow)));
    EXPECT_STREQ(narrow, "dry");
}

TEST(UString, PrintsFloatsWithTheGivenDecimals)
{
    struct Case {
        double value;
        int32 precision;
        const char16* expected;
    };
    // 2.5 at 0 decimals gives "2", and a negative precision prints like 0. Twenty decimals of 1/3
    // show the stored double's digits, not repeating threes.
    const Case cases[] = {
        {1.0, 16, u"1.0000000000000000"},  {0.0, 16, u"0.0000000000000000"},
        {-1.0, 16, u"-1.0000000000000000"}, {0.1, 16, u"0.1000000000000000"},
        {0.25, 4, u"0.2500"},              {2.5, 0, u"2"},
        {2.25, -3, u"2"},                  {1.0 / 3.0, 20, u"0.33333333333333331483"},
    };
    for (const Case& c : cases) {
        UString128 text;
        EXPECT_TRUE(text.printFloat(c.value, c.precision));
        EXPECT_EQ(str(text), c.expected) << c.value << " " << c.precision;
    }
}

TEST(UString, PrintingAHugeNumberStaysInsideTheBuffer)
{
    Guarded g;
    UString view(g.text, 128);
    // 1e300 with 16 decimals needs 318 units (301 digits, a point and 16 decimals). printFloat
    // answers false and keeps the first 127 units without writing into the guard.
    EXPECT_FALSE(view.printFloat(1e300, 16));
    EXPECT_EQ(view.getLength(), 127);
    EXPECT_EQ(g.text[0], u'1');
    EXPECT_TRUE(g.guardIntact());
}

TEST(UString, ScansOneLeadingNumber)
{
    struct Case {
        const char16* text;
        bool found;
        double value;
    };
    // A number must start the text, after ASCII whitespace only, and trailing text is ignored.
    // Text before the number, a non-ASCII first character (including a surrogate pair or a lone
    // surrogate) and a bare sign all give false and leave value at -42.
    const Case cases[] = {
        {u"0.25", true, 0.25},
        {u"  0.25 dB", true, 0.25},
        {u"\t\n-3", true, -3.0},
        {u"1e2x", true, 100.0},
        {u"2\u00E9", true, 2.0},
        {u"+.5", true, 0.5},
        {u"", false, 0},
        {u"   ", false, 0},
        {u"dB 0.25", false, 0},
        {u"\u00E92", false, 0},
        {u"\U0001F600" u"1", false, 0},
        {u"\xD800" u"1", false, 0},  // an unpaired surrogate is not a number either
        {u"-", false, 0},
    };
    for (const Case& c : cases) {
        UString128 text(c.text);
        double value = -42;
        EXPECT_EQ(text.scanFloat(value), c.found) << testing::PrintToString(std::u16string(c.text));
        EXPECT_EQ(value, c.found ? c.value : -42);
    }
}

TEST(UString, EncodesUtf8WithinTheTarget)
{
    UString128 text(u"a\u00E9\u20AC\U0001F600\xDC00");
    char utf8[32];
    // Bytes per character: 1 for 'a', 2 for é, 3 for the euro sign, 4 for the surrogate pair and 3
    // for the unpaired surrogate. The return value counts bytes without the terminator.
    EXPECT_EQ(text.toUtf8(utf8, sizeof(utf8)), 1 + 2 + 3 + 4 + 3);
    EXPECT_STREQ(utf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD");
    char cut[6];
    // "a" + "é" fit with the terminator; the three bytes of the euro sign do not.
    EXPECT_EQ(text.toUtf8(cut, sizeof(cut)), 3);
    EXPECT_STREQ(cut, "a\xC3\xA9");
}

TEST(UString, IntegersRoundTrip)
{
    UString128 text;
    // A negative value round-trips through printInt and scanInt. "x1" fails because the number
    // must come first.
    ASSERT_TRUE(text.printInt(-16777215));
    EXPECT_EQ(str(text), u"-16777215");
    int64 value = 0;
    ASSERT_TRUE(text.scanInt(value));
    EXPECT_EQ(value, -16777215);
    text.fromAscii("x1");
    EXPECT_FALSE(text.scanInt(value));
}

} // namespace
