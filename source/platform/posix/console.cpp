#include "platform/console.h"

#include <cstdio>
#include <iostream>

namespace platform {

void DebugOutput(std::string_view text) {
    // Written by length, because a string_view need not end in a null.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void OpenConsole() {
    // setvbuf must precede any other operation on its stream.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::ios::sync_with_stdio(true);
}

} // namespace platform
