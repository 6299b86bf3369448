/*
 * Converts between decimal text in seconds and whole microseconds with integer arithmetic alone,
 * so no binary rounding enters. A time that parses can be formatted back, without any padding
 * zeros it had.
 */
#include "frame_timing.h"

namespace capture {

std::optional<Microseconds> ParseSeconds(std::string_view text) {
    // A day of demo time is far beyond any capture and keeps every product with a frame rate in range.
    constexpr Microseconds kLimit = 24LL * 3600 * kMicrosecondsPerSecond;
    Microseconds whole = 0;
    std::size_t i = 0;
    int digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        whole = whole * 10 + (text[i] - '0');
        // Checked after each digit, so a long run of digits returns here before `whole` can
        // overflow.
        if (whole * kMicrosecondsPerSecond > kLimit) {
            return std::nullopt;
        }
    }
    Microseconds fraction = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        Microseconds scale = kMicrosecondsPerSecond;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
            // Worth of the current digit: in "12.05" it is 100000 for the 0 and 10000 for the 5. A
            // seventh decimal brings it to 0.
            scale /= 10;
            if (scale == 0) {
                return std::nullopt; // finer than the clock counts
            }
            fraction += (text[i] - '0') * scale;
        }
    }
    // Digits on both sides count together, so "5." and ".5" pass but "." does not.
    if (i != text.size() || digits == 0) {
        return std::nullopt;
    }
    const Microseconds time = whole * kMicrosecondsPerSecond + fraction;
    if (time > kLimit) {
        return std::nullopt;
    }
    return time;
}

std::string FormatSeconds(Microseconds time) {
    std::string text = std::to_string(time / kMicrosecondsPerSecond);
    Microseconds fraction = time % kMicrosecondsPerSecond;
    if (fraction != 0) {
        // The added second keeps leading zeros: 16666 gives "1016666", then "016666".
        std::string decimals = std::to_string(fraction + kMicrosecondsPerSecond).substr(1);
        while (decimals.back() == '0') {
            decimals.pop_back();
        }
        text += '.' + decimals;
    }
    return text;
}

} // namespace capture
