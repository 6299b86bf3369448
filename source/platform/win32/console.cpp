/*
 * Sends text to the debugger and gives a GUI process a console with the C standard streams
 * attached.
 */
#include "platform/console.h"

#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace platform {

void DebugOutput(std::string_view text) {
    // A string_view need not end in a null, which OutputDebugStringA requires.
    const std::string terminated(text);
    OutputDebugStringA(terminated.c_str());
}

void OpenConsole() {
    AllocConsole();
    FILE* ignored = nullptr;
    ignored = std::freopen("CONOUT$", "w", stdout);
    ignored = std::freopen("CONIN$", "r", stdin);
    ignored = std::freopen("CONOUT$", "w", stderr);
    (void)ignored;
    std::ios::sync_with_stdio(true);
}

} // namespace platform
