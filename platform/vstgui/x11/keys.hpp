// Turns X key and pointer state into the kit's key codes and button states.
#pragma once

#include "platform/vstgui/events.hpp"

#include <cstdint>

namespace VSTGUI::X11 {

// `keysym` is the symbol the keyboard map gives for the key at the current
// modifier level (so Shift+a arrives as XKB_KEY_A); `xState` is the core X
// modifier and button mask of the event.
VstKeyCode translateKey(uint32_t keysym, uint16_t xState);

// The modifier keys of an X state mask as kShift, kControl and kAlt bits.
int32_t modifierButtons(uint16_t xState);

// The buttons held according to an X state mask (motion and release events).
CButtonState heldButtons(uint16_t xState);

// The bit of X button `button` (1 left, 2 middle, 3 right, 8 and 9 the extra
// buttons), or 0 for the wheel buttons and anything unknown.
int32_t buttonBit(uint8_t button);

} // namespace VSTGUI::X11
