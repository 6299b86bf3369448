#pragma once

#include <SDL_keyboard.h>

namespace platform {

// The Windows virtual-key code of a key: letters and digits by the character the layout gives them
// (by their position when the layout gives another character, as on Cyrillic or AZERTY top rows),
// every other key by its position. 0 for a key without a code.
int VirtualKeyFromSdl(SDL_Keycode keycode, SDL_Scancode scancode);

// Whether a key with this virtual-key code and these modifiers is a system key (Alt held, Alt
// itself, F10), which never reaches the window procedure.
bool IsSystemKey(int virtualKey, Uint16 modifiers);

} // namespace platform
