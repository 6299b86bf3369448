#pragma once

#include <string_view>

namespace platform {

// Diagnostic text for a developer watching the process (the standard error stream here).
void DebugOutput(std::string_view text);

// Makes the standard streams visible as they are written: unbuffered C streams, kept in step with
// the C++ stream objects. The terminal the demo was started from serves as its console.
void OpenConsole();

} // namespace platform
