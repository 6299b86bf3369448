#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// UTF-8 text as the wide (UTF-16) string that the system's W functions take.
std::wstring Widen(std::string_view text);

} // namespace platform::win32
