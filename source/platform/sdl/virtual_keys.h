#pragma once

#include <SDL_keyboard.h>

namespace platform {

// The Windows virtual-key code of a key: letters and digits by the character the layout gives them
// (by their position when the layout gives another character, as on Cyrillic or AZERTY top rows),
// every other key by its position. 0 for a key without a code.
int VirtualKeyFromSdl(SDL_Keycode keycode, SDL_Scancode scancode);

} // namespace platform
