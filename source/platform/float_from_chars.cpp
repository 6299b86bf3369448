/*
 * Forwards to std::from_chars, which ignores the locale and needs no terminator.
 */
#include "platform/number_text.h"

namespace platform {

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value, std::chars_format::general);
}

} // namespace platform
