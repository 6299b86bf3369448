#pragma once

#include <string>

namespace platform {

// The C library's conversion of a decimal number to float, with the "C" locale's decimal point
// whatever locale the process has set (a toolkit may set another one).
float StringToFloatInCLocale(const std::string& text);

} // namespace platform
