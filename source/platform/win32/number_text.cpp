#include "platform/number_text.h"

#include <cstdlib>

namespace platform {

// Nothing in the Windows program sets a locale, so the process keeps the "C" locale it starts with.
float StringToFloatInCLocale(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

} // namespace platform
