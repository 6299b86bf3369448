#pragma once

#include <charconv>
#include <string>

namespace platform {

// The C library's conversion of a decimal number to float, with the "C" locale's decimal point
// whatever locale the process has set (a toolkit may set another one).
float StringToFloatInCLocale(const std::string& text);

// std::from_chars of a float in general format (no leading plus, no spaces, no "inf" or "nan"): the
// value nearest to [first, last), where the conversion stopped, and result_out_of_range when the
// value overflows or underflows a float. The browser's C++ library lacks the floating-point forms
// of from_chars, so its platform layer gives the same results through the C library.
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);

} // namespace platform
