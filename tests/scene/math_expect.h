/*
 * Hands each lane to EXPECT_NEAR, with the matrix overload going through the Float4 one row by
 * row. A tolerance of 0 demands equal values, though 0 and -0 still match, and a NaN lane fails at
 * every tolerance.
 */
#pragma once

// Lane-by-lane comparisons of the math module's values with a tolerance, naming the failing lane.

#include "scene/math.h"

#include <gtest/gtest.h>

namespace math_testing {

inline constexpr float kTolerance = 2e-6f;

inline void ExpectNear(Float3 actual, Float3 expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

inline void ExpectNear(Float4 actual, Float4 expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
    EXPECT_NEAR(actual.w, expected.w, tolerance) << "w";
}

inline void ExpectNear(const Float4x4& actual, const Float4x4& expected, float tolerance = kTolerance) {
    for (int row = 0; row < 4; ++row) {
        // The Float4 overload can name only the lane, so the trace adds the row.
        SCOPED_TRACE(testing::Message() << "row " << row);
        ExpectNear(actual.rows[row], expected.rows[row], tolerance);
    }
}

} // namespace math_testing
