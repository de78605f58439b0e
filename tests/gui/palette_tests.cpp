// The style file: where it is looked for, what is read from it and what is said about it.
#include "gui/palette.hpp"
#include "tests/gui/scratch.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace VSTGUI;
namespace fs = std::filesystem;
using BrimlarkTest::Environment;
using BrimlarkTest::ScratchFolder;

namespace {

// Tests how the palette finds, reads and reports on its style file. StyleFile points
// XDG_CONFIG_HOME and HOME at two scratch folders, so palette.load() is expected to read
// config/PelmorPlugins/style/style.json. The fixture's load() writes that file, captures stderr
// around palette.load() and returns what was printed. Cases cover the search path chosen from the
// environment, entries that are not regular files, a file that cannot be opened, text that is not
// JSON, and members or top levels of the wrong shape. The colour-text parsers readColor and
// hexToUInt8 are tested on their own. Each case checks both the colours left in the palette and
// the exact message, whose paths are built with quoted().
constexpr char relativeStyle[] = "PelmorPlugins/style/style.json";

// Builds a path as messages are expected to print it: wrapped in double quotes, with a backslash
// added before each quote and each backslash inside, so a name a"b prints as "a\"b".
std::string quoted(const fs::path& path)
{
    std::string out = "\"";
    for (char c : path.string()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// This is the full expected message for a missing or non-regular path, including its trailing
// newline.
std::string notRegular(const fs::path& path)
{
    return quoted(path) + " is not regular file or doesn't exist.\n";
}

// Missing parent folders are created first. The stream is a temporary, so it is closed and flushed
// before writeFile returns and a following load sees the whole text.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Every colour of a palette, in field order, for whole-palette comparisons.
std::vector<CColor> colours(const Palette& p)
{
    return {p.foreground,      p.foregroundButtonOn, p.background,      p.boxBackground,
            p.border,          p.unfocused,          p.highlightMain,   p.highlightAccent,
            p.highlightButton, p.highlightWarning,   p.overlay,         p.overlayHighlight};
}

class StyleFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both variables point at fresh scratch folders, so each test finds a style file only
        // where it writes one itself.
        env.set("XDG_CONFIG_HOME", config.path().c_str());
        env.set("HOME", home.path().c_str());
    }

    fs::path stylePath() const { return config.path() / relativeStyle; }

    // Loads a palette with the style file holding text; answers what was written to stderr.
    std::string load(Palette& palette, const std::string& text)
    {
        // The file is written before capture starts, so the returned text holds only what
        // palette.load() printed.
        writeFile(stylePath(), text);
        ::testing::internal::CaptureStderr();
        palette.load();
        return ::testing::internal::GetCapturedStderr();
    }

    Environment env;
    ScratchFolder config;
    ScratchFolder home;
};

TEST(PaletteDefaults, AreTheTwelveColoursOfTheTable)
{
    const Palette p;
    const std::vector<CColor> expected{
        {0, 0, 0, 255},     {0, 0, 0, 255},      {255, 255, 255, 255}, {255, 255, 255, 255},
        {0, 0, 0, 255},     {221, 221, 221, 255}, {11, 164, 241, 255},  {19, 193, 54, 255},
        {252, 192, 79, 255}, {252, 128, 128, 255}, {0, 0, 0, 136},       {0, 255, 0, 51}};
    // The twelve defaults are compared positionally, in the same field order that colours() uses.
    EXPECT_EQ(colours(p), expected);
    // highlight<Style> must return the matching field itself; comparing addresses proves it is not
    // a copy.
    EXPECT_EQ(&p.highlight<Pelmor::Style::main>(), &p.highlightMain);
    EXPECT_EQ(&p.highlight<Pelmor::Style::warning>(), &p.highlightWarning);
}

TEST_F(StyleFile, WithoutAFileEveryColourStaysAndTheFullPathIsNamed)
{
    Palette palette;
    ::testing::internal::CaptureStderr();
    palette.load();
    // With no file, the message names the full path built from XDG_CONFIG_HOME, and every colour
    // keeps its default.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), notRegular(stylePath()));
    EXPECT_EQ(colours(palette), colours(Palette()));
}

TEST_F(StyleFile, ConfigurationFolderComesFromTheEnvironment)
{
    // Each case puts a style file where it should be found; only that one sets border.
    writeFile(config.path() / relativeStyle, R"({"border": "#010203"})");
    writeFile(home.path() / ".config" / relativeStyle, R"({"border": "#040506"})");
    ScratchFolder cwd;
    writeFile(cwd.path() / relativeStyle, R"({"border": "#070809"})");
    writeFile(cwd.path() / ".config" / relativeStyle, R"({"border": "#0A0B0C"})");
    // Each of the four candidate files holds its own border value, so the border that is read
    // shows which path was chosen. The working folder moves to cwd so that relative paths resolve
    // there.
    BrimlarkTest::WorkingFolder inCwd(cwd.path());

    struct Case {
        const char* name;
        const char* xdg;  // null: unset
        const char* home; // null: unset
        CColor border;
        std::string message;
    };
    const std::string configFolder = config.path().string();
    const std::string homeFolder = home.path().string();
    // An empty XDG_CONFIG_HOME makes the relative path resolve in the current folder (7,8,9). An
    // empty HOME uses .config below the current folder (10,11,12). With neither set, a message is
    // printed and the relative path is still tried, which again gives 7,8,9.
    const Case cases[] = {
        {"XDG wins over HOME", configFolder.c_str(), homeFolder.c_str(), {1, 2, 3}, ""},
        {"only HOME", nullptr, homeFolder.c_str(), {4, 5, 6}, ""},
        {"empty XDG is the current folder", "", homeFolder.c_str(), {7, 8, 9}, ""},
        {"empty HOME is .config below the current folder", nullptr, "", {10, 11, 12}, ""},
        {"neither", nullptr, nullptr, {7, 8, 9}, "$XDG_CONFIG_HOME and $HOME is empty.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null entry unsets the variable rather than setting it to empty text, because the table
        // expects those two situations to behave differently.
        c.xdg ? env.set("XDG_CONFIG_HOME", c.xdg) : env.unset("XDG_CONFIG_HOME");
        c.home ? env.set("HOME", c.home) : env.unset("HOME");
        Palette palette;
        ::testing::internal::CaptureStderr();
        palette.load();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(palette.border, c.border);
    }

    // With no file at the relative path, the message names that relative path.
    env.unset("XDG_CONFIG_HOME");
    env.unset("HOME");
    // Once the relative file is gone, both messages print in order and loadStyleJson returns a
    // null JSON value.
    fs::remove(cwd.path() / relativeStyle);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(loadStyleJson().is_null());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "$XDG_CONFIG_HOME and $HOME is empty.\n" + notRegular(relativeStyle));
}

TEST_F(StyleFile, ThePathInAMessageIsQuotedWithItsQuotesAndBackslashesEscaped)
{
    // The folder name holds quotes, spaces and a backslash, so it exercises every escaping rule of
    // quoted() at once.
    const fs::path odd = config.path() / "a \"quoted\" \\ name";
    fs::create_directories(odd);
    env.set("XDG_CONFIG_HOME", odd.c_str());
    ::testing::internal::CaptureStderr();
    loadStyleJson();
    const std::string message = ::testing::internal::GetCapturedStderr();
    // Searching for the escaped fragment first gives a readable failure on escaping alone, before
    // the whole message is compared.
    EXPECT_NE(message.find(R"(a \"quoted\" \\ name/PelmorPlugins)"), std::string::npos) << message;
    EXPECT_EQ(message, notRegular(odd / relativeStyle));
}

TEST_F(StyleFile, EntriesThatAreNoRegularFileAreReportedNotThrown)
{
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const fs::path style = stylePath();
    const Case cases[] = {
        {"a folder", [&] { fs::create_directories(style); }},
        {"a link to nowhere",
         [&] {
             fs::create_directories(style.parent_path());
             // The link points at a file that is never created, so following it finds nothing.
             fs::create_symlink(config.path() / "missing.json", style);
         }},
        {"a link loop",
         [&] {
             fs::create_directories(style.parent_path());
             // Two links point at each other, so following style.json never reaches a file.
             fs::create_symlink(style.parent_path() / "other.json", style);
             fs::create_symlink(style, style.parent_path() / "other.json");
         }},
        {"a file where a folder should be", [&] { writeFile(config.path() / "PelmorPlugins/style", "{}"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no PelmorPlugins folder, so a folder, link or file left by the
        // previous case cannot affect it.
        fs::remove_all(config.path() / "PelmorPlugins");
        c.make();
        Palette palette;
        ::testing::internal::CaptureStderr();
        EXPECT_NO_THROW(palette.load());
        // Every shape gets the same not-regular message naming style.json, no exception, and
        // unchanged colours.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), notRegular(style));
        EXPECT_EQ(colours(palette), colours(Palette()));
    }

    // A name longer than the system takes fails the status call itself.
    const std::string longName(300, 'x');
    env.set("XDG_CONFIG_HOME", (config.path() / longName).c_str());
    ::testing::internal::CaptureStderr();
    nlohmann::json result;
    // The failing status call still produces the not-regular message and a null result instead of
    // throwing.
    EXPECT_NO_THROW(result = loadStyleJson());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), notRegular(config.path() / longName / relativeStyle));
    EXPECT_TRUE(result.is_null());
}

TEST_F(StyleFile, ALinkToARegularFileIsRead)
{
    writeFile(config.path() / "real.json", R"({"border": "#FF0000"})");
    fs::create_directories(stylePath().parent_path());
    // style.json is a link to a real file elsewhere. It counts as regular, so it is read with no
    // message.
    fs::create_symlink(config.path() / "real.json", stylePath());
    Palette palette;
    ::testing::internal::CaptureStderr();
    palette.load();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(palette.border, CColor(255, 0, 0, 255));
}

// Root opens any file, so the open is made to fail by leaving no descriptor free.
TEST_F(StyleFile, AFileThatCannotBeOpenedIsReported)
{
    writeFile(stylePath(), R"({"border": "#FF0000"})");
    int pipeEnds[2];
    // The child's stderr is redirected into this pipe and drained by the parent, so the message is
    // collected across the fork.
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // Flushing before fork keeps any buffered stderr output from being written twice, once by each
    // process.
    std::fflush(stderr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(pipeEnds[1], 2);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        // With the descriptor limit at zero the child can open no new file. The style file exists
        // and is regular, so the failure comes at the open.
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_NOFILE, &none);
        Palette palette;
        // _exit below skips the test framework's exit handling. The exit code alone reports
        // whether border kept its default.
        palette.load();
        std::fflush(stderr);
        ::_exit(palette.border == Palette().border ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string message;
    char buffer[512];
    // read returns 0 only once every write end is closed, which is why the parent closed its own
    // copy before this loop.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the colour was read after all";
    EXPECT_EQ(message, "Failed to open " + quoted(stylePath()) + "\n");
}

TEST_F(StyleFile, TextThatIsNoJsonKeepsTheDefaultsWithAMessage)
{
    // The texts are empty, blank, cut off before the closing brace, using an unquoted key, and not
    // JSON at all. Each must keep the defaults and print a parse message naming the quoted path.
    for (const std::string text : {"", "   \n", "{\"border\": \"#FF0000\"", "{border: 1}", "nonsense"}) {
        SCOPED_TRACE(text);
        Palette palette;
        std::string message;
        EXPECT_NO_THROW(message = load(palette, text));
        EXPECT_EQ(colours(palette), colours(Palette()));
        EXPECT_NE(message.find(quoted(stylePath())), std::string::npos) << message;
        EXPECT_NE(message.find("cannot be parsed"), std::string::npos) << message;
    }
}

TEST_F(StyleFile, OnlyTheFirstValueIsReadAndWhatFollowsIsIgnored)
{
    Palette palette;
    // Parsing stops after the first complete value, so the second object and the broken trailing
    // text neither set background nor produce a message.
    EXPECT_EQ(load(palette, R"({"border": "#FF0000"} {"background": "#00FF00"} trailing [1, )"), "");
    EXPECT_EQ(palette.border, CColor(255, 0, 0, 255));
    EXPECT_EQ(palette.background, Palette().background);
}

TEST_F(StyleFile, EveryKeySetsItsOwnColour)
{
    Palette palette;
    EXPECT_EQ(load(palette, R"({
        "foreground": "#010101", "foregroundButtonOn": "#020202", "background": "#030303",
        "boxBackground": "#040404", "border": "#050505", "unfocused": "#060606",
        "highlightMain": "#070707", "highlightAccent": "#080808", "highlightButton": "#090909",
        "highlightWarning": "#0A0A0A", "overlay": "#0B0B0B0B", "overlayHighlight": "#0C0C0C0C"})"),
              "");
    // Key i sets grey level i. Keys 11 and 12 are given eight-digit texts, so their alpha is i,
    // while the first ten get an opaque 255.
    std::vector<CColor> expected;
    for (uint8_t i = 1; i <= 12; ++i)
        expected.emplace_back(i, i, i, i > 10 ? i : 255);
    EXPECT_EQ(colours(palette), expected);
}

TEST_F(StyleFile, MembersOfOtherTypesOrKeysAndTopLevelsOfOtherShapesChangeNothing)
{
    // Keys differing in case or spacing, non-string values and non-object top levels are all
    // passed over silently, with no message and no change.
    const std::string texts[] = {
        R"({"Border": "#FF0000", "BORDER": "#FF0000", "border ": "#FF0000"})",
        R"({"border": 16711680})",
        R"({"border": ["#FF0000"]})",
        R"({"border": {"value": "#FF0000"}})",
        R"({"border": null, "background": true})",
        R"(["#FF0000"])",
        R"("#FF0000")",
        R"(42)",
        R"(null)",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Palette palette;
        EXPECT_EQ(load(palette, text), "");
        EXPECT_EQ(colours(palette), colours(Palette()));
    }

    // A bad member leaves the colours before and after it alone.
    Palette palette;
    // The numeric background is skipped on its own, while the string members before and after it
    // are still applied.
    load(palette, R"({"foreground": "#111111", "background": 5, "border": "#222222"})");
    EXPECT_EQ(palette.foreground, CColor(17, 17, 17));
    EXPECT_EQ(palette.background, Palette().background);
    EXPECT_EQ(palette.border, CColor(34, 34, 34));
}

TEST(ColourText, ReadsSevenAndNineByteTextsOnly)
{
    struct Case {
        const char* text;
        bool changes;
        CColor colour;
    };
    const CColor untouched(1, 2, 3, 4);
    // Only texts of length 7 or 9 are read. The first character is skipped, and each following
    // pair goes through hexToUInt8. If any pair, alpha included, yields no digit, the whole text
    // is rejected and the colour is left untouched.
    const Case cases[] = {
        {"#FF0000", true, {255, 0, 0, 255}},
        {"#ff8040", true, {255, 128, 64, 255}},
        {"#FF8040", true, {255, 128, 64, 255}},
        {"#00000088", true, {0, 0, 0, 136}},
        {"#000000", true, {0, 0, 0, 255}},
        {"x0A0B0C", true, {10, 11, 12, 255}},  // the first character is not looked at
        {"\x01" "0A0B0C", true, {10, 11, 12, 255}},
        {"#-50000", true, {0, 0, 0, 255}},     // a negative pair gives 0
        {"#0x0000", true, {0, 0, 0, 255}},     // "0x" reads as 0
        {"#5z0000", true, {5, 0, 0, 255}},     // reading stops at the first non-digit
        {"# 50000", true, {5, 0, 0, 255}},     // leading space is skipped
        {"#+f0000", true, {15, 0, 0, 255}},
        {"#zz0000", false, {}},                // no digit at all
        {"#00  00", false, {}},
        {"#000000zz", false, {}},              // the alpha pair counts too
        {"#FF00", false, {}},
        {"#FF000", false, {}},
        {"#FF00000", false, {}},
        {"#FF0000000", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The non-default sentinel shows whether readColor wrote anything at all, even a zero
        // colour.
        CColor colour = untouched;
        readColor(nlohmann::json{{"key", c.text}}, "key", colour);
        EXPECT_EQ(colour, c.changes ? c.colour : untouched);
    }

    CColor colour = untouched;
    // A missing key, a null document and an array document must all leave the colour alone.
    readColor(nlohmann::json{{"other", "#FFFFFF"}}, "key", colour);
    readColor(nlohmann::json(nullptr), "key", colour);
    readColor(nlohmann::json::array({"#FFFFFF"}), "key", colour);
    EXPECT_EQ(colour, untouched);
}

TEST(ColourText, HexPairsFollowTheStandardConversion)
{
    struct Case {
        const char* text;
        bool read;
        uint8_t value;
    };
    // A pair reads like a base-16 number conversion: leading whitespace and a sign are accepted, a
    // negative result gives 0, "0x" alone reads as 0, and reading stops at the first non-digit. A
    // pair with no digit returns false.
    for (const Case& c : {Case{"00", true, 0}, Case{"ff", true, 255}, Case{"FF", true, 255}, Case{"7f", true, 127},
                          Case{"-1", true, 0}, Case{"-f", true, 0}, Case{"0x", true, 0}, Case{"0X", true, 0},
                          Case{"a?", true, 10}, Case{" a", true, 10}, Case{"\ta", true, 10}, Case{"gg", false, 0},
                          Case{"  ", false, 0}, Case{"-", false, 0}, Case{"", false, 0}}) {
        SCOPED_TRACE(c.text);
        // The sentinel 99 shows that a failed read leaves the channel unchanged.
        uint8_t channel = 99;
        EXPECT_EQ(hexToUInt8(c.text, channel), c.read);
        EXPECT_EQ(channel, c.read ? c.value : 99);
    }
}

} // namespace
