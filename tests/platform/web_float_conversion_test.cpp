// The browser's float conversion (its C++ library has no floating-point from_chars) against
// std::from_chars, which the other platforms use: the model reader must read the same numbers.
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(WebFloatConversion, GivesWhatFromCharsGives) {
    const char* const tokens[] = {
        "0", "-0", "1", "-1.5", "3.14159265358979", "0.1", "1e10", "1E-5", "-2.5e+3", "123456789",
        "0.000000000000000000000000000000000000000001",  // a denormal: a value
        "1e39", "-1e39",                                  // overflow
        "1e-50",                                          // underflow to zero
        "12abc", "7.", ".5", "-.25e1",                    // stops where the number ends
        "", "-", "abc", "+1", " 1", "e5",                // no number at the start
    };
    for (const char* token : tokens) {
        SCOPED_TRACE(std::string("\"") + token + "\"");
        const char* last = token + std::strlen(token);
        float expected = 42.0f;
        const std::from_chars_result want = std::from_chars(token, last, expected, std::chars_format::general);
        float actual = 42.0f;
        const std::from_chars_result got = platform::FloatFromChars(token, last, actual);
        EXPECT_EQ(got.ec, want.ec);
        if (want.ec == std::errc::invalid_argument) {
            EXPECT_EQ(got.ptr, token);
        } else {
            EXPECT_EQ(got.ptr - token, want.ptr - token);
        }
        if (want.ec == std::errc()) {
            EXPECT_EQ(actual, expected);
        }
    }
}

} // namespace
