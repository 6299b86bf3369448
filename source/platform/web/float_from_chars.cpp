#include "platform/number_text.h"

#include <cerrno>
#include <cmath>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace platform {

// The C library's conversion, bounded to [first, last) by a copy and kept to the "C" locale. Like
// std::from_chars it leaves `value` alone when no number starts at `first`.
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string text(first, last);
    if (text.empty() || text.front() == '+' || text.front() == ' ' || classic == static_cast<locale_t>(nullptr)) {
        return {first, std::errc::invalid_argument};
    }
    char* end = nullptr;
    errno = 0;
    const float converted = strtof_l(text.c_str(), &end, classic);
    const auto consumed = end - text.c_str();
    if (consumed == 0) {
        return {first, std::errc::invalid_argument};
    }
    // The C library also says "out of range" for a denormal result, which from_chars gives as a
    // value; only an overflow and an underflow to zero are out of range for both.
    if (errno == ERANGE && (converted == 0.0f || !std::isfinite(converted))) {
        return {first + consumed, std::errc::result_out_of_range};
    }
    value = converted;
    return {first + consumed, std::errc()};
}

} // namespace platform
