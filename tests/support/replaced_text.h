#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace test_support {

// `text` with its first `what` replaced by `by`, for a shader broken in one known place. A `what`
// the text does not hold fails the test: the text changed, and the case would test nothing.
inline std::string WithReplaced(std::string_view original, const std::string& what, const std::string& by) {
    std::string text(original);
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos) {
        text.replace(at, what.size(), by);
    }
    return text;
}

} // namespace test_support
