#pragma once

#include <string_view>

namespace platform {

// The Windows virtual-key code of a browser key event, decided as the SDL backend decides it: letters
// and digits by the character the layout gives them (`key`), by their position (`code`) when the
// layout gives another character (Cyrillic or AZERTY top rows), every other key by its position.
// Events without a position (some on-screen keyboards leave `code` empty) fall back to `keyCode`,
// which browsers number as Windows does. 0 for a key without a code.
int VirtualKeyFromBrowser(std::string_view key, std::string_view code, unsigned keyCode);

} // namespace platform
