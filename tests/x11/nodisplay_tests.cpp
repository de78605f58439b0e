// What the X11 layer does when it cannot open a window: a message on standard
// error and a null result, never a crash. None of these needs a display.
#include "platform/vstgui/x11/frameconfig.hpp"
#include "platform/vstgui/x11/keys.hpp"
#include "tests/x11/recordingframe.hpp"
#include "tests/x11/testrunloop.hpp"

#include <gtest/gtest.h>
#include <xcb/xproto.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace VSTGUI;
using namespace BrimlarkTest;

namespace {

// Sets DISPLAY (or unsets it, for none) for the life of the object.
class DisplayVariable {
public:
    // Saves the old value before changing anything, so the destructor can restore it. An empty
    // string sets DISPLAY to empty, while null unsets it.
    explicit DisplayVariable(const char* value)
    {
        if (const char* old = std::getenv("DISPLAY"))
            previous = old;
        if (value)
            ::setenv("DISPLAY", value, 1);
        else
            ::unsetenv("DISPLAY");
    }
    // Puts back the saved value, or unsets DISPLAY if it was unset to begin with.
    ~DisplayVariable()
    {
        if (previous)
            ::setenv("DISPLAY", previous->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }

private:
    // Empty when DISPLAY was unset at construction.
    std::optional<std::string> previous;
};

// frame is null when the open was refused; message is whatever reached standard error during the
// attempt.
struct Attempt {
    std::unique_ptr<IPlatformFrame> frame;
    std::string message;
};

// One static callback serves every attempt, so it outlives any frame made from it. Standard error
// is captured only around makePlatformFrame, so message holds that call's output alone.
Attempt tryOpen(void* parent, PlatformType type, IPlatformFrameConfig* config)
{
    static RecordingFrame frame(CRect(0, 0, 100, 100));
    ::testing::internal::CaptureStderr();
    Attempt attempt;
    attempt.frame = makePlatformFrame(&frame, frame.size, parent, type, config);
    attempt.message = ::testing::internal::GetCapturedStderr();
    return attempt;
}

// Only turns a number into the void* parent the platform call takes. Nothing checks that a window
// with that id exists.
void* windowId(uintptr_t id)
{
    return reinterpret_cast<void*>(id);
}

// Both an unset and an empty DISPLAY count as not set. ":9817" names a display that is not there,
// and free text is no display name. In each case, no handler may stay registered and the count
// must still be 2, so a failed open leaves the run loop as it found it.
TEST(NoDisplay, AMissingOrUnreachableDisplayOpensNoWindowAndKeepsNoRunLoop)
{
    struct Case {
        const char* display;
        const char* expected;
    };
    for (const Case& c : {Case{nullptr, "DISPLAY is not set"}, Case{"", "DISPLAY is not set"},
                          Case{":9817", "cannot connect to the X display \":9817\""},
                          Case{"not a display name", "cannot connect"}}) {
        SCOPED_TRACE(c.display ? c.display : "(unset)");
        DisplayVariable variable(c.display);
        auto runLoop = owned(new TestRunLoop);
        X11::FrameConfig config;
        config.runLoop = runLoop.get();
        // 0x200001 is a nonzero id that fits in 32 bits, so only the display can cause the
        // refusal.
        const Attempt attempt = tryOpen(windowId(0x200001), PlatformType::kX11EmbedWindowID, &config);
        EXPECT_FALSE(attempt.frame);
        EXPECT_NE(attempt.message.find(c.expected), std::string::npos) << attempt.message;
        EXPECT_TRUE(runLoop->events.empty());
        EXPECT_EQ(runLoop->references(), 2);
    }
}

TEST(NoDisplay, AFrameWithoutARunLoopIsNotOpened)
{
    // Pointing at a display that is not there shows that the check comes first.
    DisplayVariable variable(":9817");
    // Three configs must all be refused with the same message: none at all, an X11 config with no
    // run loop, and a plain config that is not the X11 kind.
    X11::FrameConfig empty;
    IPlatformFrameConfig other;
    for (IPlatformFrameConfig* config : {static_cast<IPlatformFrameConfig*>(nullptr),
                                         static_cast<IPlatformFrameConfig*>(&empty), &other}) {
        const Attempt attempt = tryOpen(windowId(0x200001), PlatformType::kX11EmbedWindowID, config);
        EXPECT_FALSE(attempt.frame);
        EXPECT_NE(attempt.message.find("without a run loop"), std::string::npos) << attempt.message;
    }
}

// A zero parent is refused, and so is 0x1'0000'0000, which needs more than 32 bits, even with
// kDefaultNative. HWND and NSView types are refused whatever the parent. The checks after the loop
// show that none of these refusals touched the run loop.
TEST(NoDisplay, ParentsAndPlatformTypesThatCannotHoldAnX11WindowAreRefused)
{
    DisplayVariable variable(":9817");
    auto runLoop = owned(new TestRunLoop);
    X11::FrameConfig config;
    config.runLoop = runLoop.get();
    struct Case {
        uintptr_t parent;
        PlatformType type;
        const char* expected;
    };
    for (const Case& c : {Case{0, PlatformType::kX11EmbedWindowID, "not an X window id"},
                          Case{0x1'0000'0000, PlatformType::kDefaultNative, "not an X window id"},
                          Case{0x200001, PlatformType::kHWND, "only X11 window ids"},
                          Case{0x200001, PlatformType::kNSView, "only X11 window ids"}}) {
        SCOPED_TRACE(c.parent);
        const Attempt attempt = tryOpen(windowId(c.parent), c.type, &config);
        EXPECT_FALSE(attempt.frame);
        EXPECT_NE(attempt.message.find(c.expected), std::string::npos) << attempt.message;
    }
    EXPECT_TRUE(runLoop->events.empty());
    EXPECT_EQ(runLoop->references(), 2);
}

// A null callback must be refused with some message on standard error; the exact text is not
// checked.
TEST(NoDisplay, AFrameCallbackIsRequired)
{
    auto runLoop = owned(new TestRunLoop);
    X11::FrameConfig config;
    config.runLoop = runLoop.get();
    ::testing::internal::CaptureStderr();
    auto frame = makePlatformFrame(nullptr, CRect(0, 0, 10, 10), windowId(0x200001), PlatformType::kX11EmbedWindowID,
                                   &config);
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(frame);
}

// Counts fire calls, so the test can show that the timer never ran.
class Fired : public IPlatformTimerCallback {
public:
    int count = 0;
    void fire() override { ++count; }
};

// Making the timer succeeds, but starting it without an open window fails and writes a message.
// Stopping it afterwards must not fire the callback.
TEST(NoDisplay, TimersDoNotStartWhileNoWindowIsOpen)
{
    Fired callback;
    auto timer = makePlatformTimer(&callback);
    ASSERT_TRUE(timer);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(timer->start(16));
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
    timer->stop(); // stopping a timer that never ran is harmless
    EXPECT_EQ(callback.count, 0);
}

TEST(KeyTranslation, SymbolsBecomeCharactersOrNamedKeys)
{
    const uint16_t shift = XCB_MOD_MASK_SHIFT;
    const uint16_t control = XCB_MOD_MASK_CONTROL;
    const uint16_t alt = XCB_MOD_MASK_1;
    const uint16_t numLock = XCB_MOD_MASK_2;
    struct Case {
        uint32_t keysym;
        uint16_t state;
        int32_t character;
        uint8_t virt;
        uint8_t modifier;
    };
    // Num Lock never adds a modifier, and Mod4 maps to MODIFIER_COMMAND. Keypad 4 with Num Lock
    // gives VKEY_NUMPAD4 rather than the character '4'. Space gives both ' ' and VKEY_SPACE. ü
    // gives its code point 0xFC.
    const Case cases[] = {
        {XKB_KEY_a, 0, 'a', 0, 0},
        {XKB_KEY_A, shift, 'A', 0, MODIFIER_SHIFT},
        // The letter, not the control character the keyboard state would give.
        {XKB_KEY_z, control, 'z', 0, MODIFIER_CONTROL},
        {XKB_KEY_Z, shift | control, 'Z', 0, MODIFIER_SHIFT | MODIFIER_CONTROL},
        {XKB_KEY_t, alt, 't', 0, MODIFIER_ALTERNATE},
        {XKB_KEY_t, numLock, 't', 0, 0},
        {XKB_KEY_s, XCB_MOD_MASK_4, 's', 0, MODIFIER_COMMAND}, // Super
        {XKB_KEY_5, 0, '5', 0, 0},
        {XKB_KEY_percent, shift, '%', 0, MODIFIER_SHIFT},
        {XKB_KEY_udiaeresis, 0, 0xFC, 0, 0},
        {XKB_KEY_space, 0, ' ', VKEY_SPACE, 0},
        {XKB_KEY_Return, 0, 0, VKEY_RETURN, 0},
        {XKB_KEY_KP_Enter, 0, 0, VKEY_ENTER, 0},
        {XKB_KEY_BackSpace, 0, 0, VKEY_BACK, 0},
        {XKB_KEY_Delete, 0, 0, VKEY_DELETE, 0},
        {XKB_KEY_Escape, 0, 0, VKEY_ESCAPE, 0},
        {XKB_KEY_Tab, 0, 0, VKEY_TAB, 0},
        {XKB_KEY_ISO_Left_Tab, shift, 0, VKEY_TAB, MODIFIER_SHIFT},
        {XKB_KEY_Left, 0, 0, VKEY_LEFT, 0},
        {XKB_KEY_Up, shift, 0, VKEY_UP, MODIFIER_SHIFT},
        {XKB_KEY_Page_Down, 0, 0, VKEY_PAGEDOWN, 0},
        {XKB_KEY_KP_4, numLock, 0, VKEY_NUMPAD4, 0},
        {XKB_KEY_KP_Left, 0, 0, VKEY_LEFT, 0},
        {XKB_KEY_F12, 0, 0, VKEY_F12, 0},
        {XKB_KEY_Shift_L, 0, 0, VKEY_SHIFT, 0},
        {XKB_KEY_Control_R, shift, 0, VKEY_CONTROL, MODIFIER_SHIFT},
        // Symbols with no character and no name give an empty code.
        {XKB_KEY_Super_L, 0, 0, 0, 0},
        {XKB_KEY_VoidSymbol, 0, 0, 0, 0},
    };
    // Every case checks all three fields, so a stray character or modifier fails it as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        const VstKeyCode code = X11::translateKey(c.keysym, c.state);
        EXPECT_EQ(code.character, c.character);
        EXPECT_EQ(code.virt, c.virt);
        EXPECT_EQ(code.modifier, c.modifier);
    }
}

// Buttons 1 to 3 map to left, middle and right, and 8 and 9 to buttons 4 and 5. The wheel buttons
// 4 to 7 and button 10 give no bit. heldButtons keeps buttons together with Shift, Control and
// Mod1, while Lock and Mod2 drop out. modifierButtons keeps only the modifiers.
TEST(KeyTranslation, ButtonsAndModifiersOfAnXState)
{
    constexpr uint16_t button1 = XCB_BUTTON_MASK_1;
    constexpr uint16_t button2 = XCB_BUTTON_MASK_2;
    constexpr uint16_t button3 = XCB_BUTTON_MASK_3;
    EXPECT_EQ(X11::buttonBit(1), kLButton);
    EXPECT_EQ(X11::buttonBit(2), kMButton);
    EXPECT_EQ(X11::buttonBit(3), kRButton);
    EXPECT_EQ(X11::buttonBit(8), kButton4);
    EXPECT_EQ(X11::buttonBit(9), kButton5);
    for (uint8_t wheel : {4, 5, 6, 7, 10})
        EXPECT_EQ(X11::buttonBit(wheel), 0);

    EXPECT_EQ(X11::heldButtons(button1 | XCB_MOD_MASK_SHIFT), kLButton | kShift);
    EXPECT_EQ(X11::heldButtons(button3 | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1), kRButton | kControl | kAlt);
    EXPECT_EQ(X11::heldButtons(button2 | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2), kMButton);
    EXPECT_EQ(X11::modifierButtons(button1 | XCB_MOD_MASK_CONTROL), kControl);
}

} // namespace
