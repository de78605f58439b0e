/*
 * Converts X key symbols and state masks into the kit's key codes and button bits. translateKey
 * first collects modifiers from the state mask, then looks the symbol up in a table of named keys;
 * a match sets the virtual key and ends the search, otherwise the symbol's Unicode value becomes
 * the character when it is printable. heldButtons starts from modifierButtons and adds the pointer
 * buttons of the same mask, while buttonBit maps the number of a single button.
 */
#include "platform/vstgui/x11/keys.hpp"

#include <xcb/xproto.h>
#include <xkbcommon/xkbcommon.h>

namespace VSTGUI::X11 {

namespace {

struct SpecialKey {
    uint32_t keysym;
    uint8_t virt;
};

// Searched front to back and left at the first match, so a symbol listed twice only ever gets its
// first entry; several symbols share one virtual key (both Shift keys, Home and keypad Home), and
// the result cannot tell them apart.
constexpr SpecialKey specialKeys[] = {
    {XKB_KEY_BackSpace, VKEY_BACK},
    {XKB_KEY_Tab, VKEY_TAB},
    {XKB_KEY_ISO_Left_Tab, VKEY_TAB},
    {XKB_KEY_Clear, VKEY_CLEAR},
    {XKB_KEY_Return, VKEY_RETURN},
    {XKB_KEY_Pause, VKEY_PAUSE},
    {XKB_KEY_Escape, VKEY_ESCAPE},
    {XKB_KEY_space, VKEY_SPACE},
    {XKB_KEY_End, VKEY_END},
    {XKB_KEY_Home, VKEY_HOME},
    {XKB_KEY_Left, VKEY_LEFT},
    {XKB_KEY_Up, VKEY_UP},
    {XKB_KEY_Right, VKEY_RIGHT},
    {XKB_KEY_Down, VKEY_DOWN},
    {XKB_KEY_Page_Up, VKEY_PAGEUP},
    {XKB_KEY_Page_Down, VKEY_PAGEDOWN},
    {XKB_KEY_Select, VKEY_SELECT},
    {XKB_KEY_Print, VKEY_PRINT},
    {XKB_KEY_KP_Enter, VKEY_ENTER},
    {XKB_KEY_Insert, VKEY_INSERT},
    {XKB_KEY_Delete, VKEY_DELETE},
    {XKB_KEY_Help, VKEY_HELP},
    {XKB_KEY_KP_0, VKEY_NUMPAD0},
    {XKB_KEY_KP_1, VKEY_NUMPAD1},
    {XKB_KEY_KP_2, VKEY_NUMPAD2},
    {XKB_KEY_KP_3, VKEY_NUMPAD3},
    {XKB_KEY_KP_4, VKEY_NUMPAD4},
    {XKB_KEY_KP_5, VKEY_NUMPAD5},
    {XKB_KEY_KP_6, VKEY_NUMPAD6},
    {XKB_KEY_KP_7, VKEY_NUMPAD7},
    {XKB_KEY_KP_8, VKEY_NUMPAD8},
    {XKB_KEY_KP_9, VKEY_NUMPAD9},
    {XKB_KEY_KP_Multiply, VKEY_MULTIPLY},
    {XKB_KEY_KP_Add, VKEY_ADD},
    {XKB_KEY_KP_Separator, VKEY_SEPARATOR},
    {XKB_KEY_KP_Subtract, VKEY_SUBTRACT},
    {XKB_KEY_KP_Decimal, VKEY_DECIMAL},
    {XKB_KEY_KP_Divide, VKEY_DIVIDE},
    {XKB_KEY_KP_Home, VKEY_HOME},
    {XKB_KEY_KP_End, VKEY_END},
    {XKB_KEY_KP_Left, VKEY_LEFT},
    {XKB_KEY_KP_Up, VKEY_UP},
    {XKB_KEY_KP_Right, VKEY_RIGHT},
    {XKB_KEY_KP_Down, VKEY_DOWN},
    {XKB_KEY_KP_Page_Up, VKEY_PAGEUP},
    {XKB_KEY_KP_Page_Down, VKEY_PAGEDOWN},
    {XKB_KEY_KP_Insert, VKEY_INSERT},
    {XKB_KEY_KP_Delete, VKEY_DELETE},
    {XKB_KEY_KP_Equal, VKEY_EQUALS},
    {XKB_KEY_F1, VKEY_F1},
    {XKB_KEY_F2, VKEY_F2},
    {XKB_KEY_F3, VKEY_F3},
    {XKB_KEY_F4, VKEY_F4},
    {XKB_KEY_F5, VKEY_F5},
    {XKB_KEY_F6, VKEY_F6},
    {XKB_KEY_F7, VKEY_F7},
    {XKB_KEY_F8, VKEY_F8},
    {XKB_KEY_F9, VKEY_F9},
    {XKB_KEY_F10, VKEY_F10},
    {XKB_KEY_F11, VKEY_F11},
    {XKB_KEY_F12, VKEY_F12},
    {XKB_KEY_Num_Lock, VKEY_NUMLOCK},
    {XKB_KEY_Scroll_Lock, VKEY_SCROLL},
    {XKB_KEY_Shift_L, VKEY_SHIFT},
    {XKB_KEY_Shift_R, VKEY_SHIFT},
    {XKB_KEY_Control_L, VKEY_CONTROL},
    {XKB_KEY_Control_R, VKEY_CONTROL},
    {XKB_KEY_Alt_L, VKEY_ALT},
    {XKB_KEY_Alt_R, VKEY_ALT},
};

} // namespace

VstKeyCode translateKey(uint32_t keysym, uint16_t xState)
{
    // Whatever the table and the character test leave unset keeps its constructed value, so an
    // unnamed, unprintable key comes back with only its modifiers.
    VstKeyCode code;
    if (xState & XCB_MOD_MASK_SHIFT)
        code.modifier |= MODIFIER_SHIFT;
    // Mod1 is read as Alt here and in modifierButtons alike.
    if (xState & XCB_MOD_MASK_1)
        code.modifier |= MODIFIER_ALTERNATE;
    if (xState & XCB_MOD_MASK_CONTROL)
        code.modifier |= MODIFIER_CONTROL;
    // Super, as the usual keyboard maps place it.
    if (xState & XCB_MOD_MASK_4)
        code.modifier |= MODIFIER_COMMAND;

    for (const SpecialKey& key : specialKeys) {
        if (key.keysym == keysym) {
            code.virt = key.virt;
            // The space bar is both a named key and a character.
            if (key.virt == VKEY_SPACE)
                code.character = ' ';
            return code;
        }
    }
    // From the symbol, not from the keyboard state: with Control held the state
    // would give a control character where the views expect the letter.
    const uint32_t character = xkb_keysym_to_utf32(keysym);
    // Zero, which the conversion gives for a symbol without a character, the control characters
    // below 0x20 and DEL are left out; for example XKB_KEY_A gives 0x41 and so 'A', while Return
    // never reaches this line because the table catches it first.
    if (character >= 0x20 && character != 0x7F)
        code.character = static_cast<int32_t>(character);
    return code;
}

int32_t modifierButtons(uint16_t xState)
{
    int32_t bits = 0;
    if (xState & XCB_MOD_MASK_SHIFT)
        bits |= kShift;
    if (xState & XCB_MOD_MASK_CONTROL)
        bits |= kControl;
    if (xState & XCB_MOD_MASK_1)
        bits |= kAlt;
    return bits;
}

CButtonState heldButtons(uint16_t xState)
{
    // Super is not among these bits, unlike in translateKey, where Mod4 becomes MODIFIER_COMMAND.
    int32_t bits = modifierButtons(xState);
    if (xState & XCB_BUTTON_MASK_1)
        bits |= kLButton;
    if (xState & XCB_BUTTON_MASK_2)
        bits |= kMButton;
    if (xState & XCB_BUTTON_MASK_3)
        bits |= kRButton;
    return CButtonState(bits);
}

int32_t buttonBit(uint8_t button)
{
    switch (button) {
    case 1:
        return kLButton;
    case 2:
        return kMButton;
    case 3:
        return kRButton;
    case 8:
        return kButton4;
    case 9:
        return kButton5;
    // Buttons 4 to 7 and any other number give 0, so OR-ing the result into a button state leaves
    // that state unchanged.
    default:
        return 0;
    }
}

} // namespace VSTGUI::X11
