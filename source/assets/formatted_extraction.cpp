#include "assets/formatted_extraction.h"

#include "platform/number_text.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace formatted {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* SkipSpace(const char* p, const char* end) {
    while (p != end && IsSpace(*p)) {
        ++p;
    }
    return p;
}

// The conversion for the rare tokens that from_chars reports out of range. Streams convert with the
// C library in the "C" locale, which turns an overflow into a failure with the largest finite value and
// keeps an underflow (a denormal or zero) as a valid number; the process locale (which a toolkit may
// have set) must not change the decimal point.
bool ConvertOutOfRange(const char* first, const char* last, float& value) {
    const float converted = platform::StringToFloatInCLocale(std::string(first, last));
    if (converted == std::numeric_limits<float>::infinity()) {
        value = std::numeric_limits<float>::max();
        return false;
    }
    if (converted == -std::numeric_limits<float>::infinity()) {
        value = -std::numeric_limits<float>::max();
        return false;
    }
    value = converted;
    return true;
}

} // namespace

bool ExtractInt(std::string_view text, std::size_t& position, int& value) {
    const char* const end = text.data() + text.size();
    const char* p = SkipSpace(text.data() + position, end);
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    // The stream reads a long and then narrows it; both overflows fail with the clamped value.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : std::numeric_limits<std::int64_t>::max();
    std::uint64_t magnitude = 0;
    bool overflow = false;
    const char* const digits = p;
    for (; p != end && IsDigit(*p); ++p) {
        const auto digit = static_cast<std::uint64_t>(*p - '0');
        if (magnitude > (limit - digit) / 10) {
            overflow = true;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    position = static_cast<std::size_t>(p - text.data());
    if (p == digits) {
        value = 0;
        return false;
    }
    constexpr auto kIntMax = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (overflow || magnitude > kIntMax + (negative ? 1 : 0)) {
        value = negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        return false;
    }
    value = negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude)) : static_cast<int>(magnitude);
    return true;
}

bool ExtractFloat(std::string_view text, std::size_t& position, float& value) {
    const char* const end = text.data() + text.size();
    const char* p = SkipSpace(text.data() + position, end);
    // The stream's grammar: an optional sign, digits with at most one decimal point, then an exponent
    // mark (only after a digit) with an optional sign and digits. It stops at the first character that
    // does not fit, even when what it took is incomplete.
    const char* number = p;
    if (p != end && (*p == '-' || *p == '+')) {
        if (*p == '+') {
            number = p + 1; // from_chars takes a minus sign but no plus sign
        }
        ++p;
    }
    bool mantissaDigits = false;
    bool point = false;
    bool exponent = false;
    bool exponentDigits = false;
    while (p != end) {
        const char c = *p;
        if (IsDigit(c)) {
            (exponent ? exponentDigits : mantissaDigits) = true;
        } else if (c == '.' && !point && !exponent) {
            point = true;
        } else if ((c == 'e' || c == 'E') && !exponent && mantissaDigits) {
            exponent = true;
            if (p + 1 != end && (p[1] == '+' || p[1] == '-')) {
                ++p;
            }
        } else {
            break;
        }
        ++p;
    }
    position = static_cast<std::size_t>(p - text.data());
    if (!mantissaDigits || (exponent && !exponentDigits)) {
        value = 0.0f;
        return false;
    }
    const std::from_chars_result result = platform::FloatFromChars(number, p, value);
    if (result.ec == std::errc::result_out_of_range) {
        return ConvertOutOfRange(number, p, value);
    }
    if (result.ec != std::errc() || result.ptr != p) {
        value = 0.0f;
        return false;
    }
    return true;
}

} // namespace formatted
