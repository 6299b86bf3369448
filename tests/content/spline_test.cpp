#include "content/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

void ExpectNear(Float3 actual, Float3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

bool IsFinite(Float3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

const std::vector<Float3> kShipOnePath = {{120, 0, 100}, {70, 0, 60}, {20, 0, 50}, {4, 0, 0},
                                          {20, 0, -50}, {60, 0, -600}, {100, 0, -100}};

Spline MakeSpline(const std::vector<Float3>& points, const std::string& name = "Spaceship Spline 1") {
    Spline spline(0.0f, 5.0f, {0, 0, 0, 1}, {0, 0, -0.38268343f, 0.9238795f}, false);
    spline.m_name = name;
    for (const Float3 p : points) spline.AddPoint(p);
    return spline;
}

// The point and what was written to standard output while computing it.
template <class Sample>
std::pair<Float3, std::string> Observed(Sample sample) {
    testing::internal::CaptureStdout();
    const Float3 point = sample();
    return {point, testing::internal::GetCapturedStdout()};
}

TEST(Spline, StartsWithItsRollValuesAndNothingElse) {
    const Float4 from{0, 0, 0.38268343f, 0.9238795f}, to{0, 0, 0, 1};
    const Spline spline(0.7853982f, 5.0f, from, to, true);
    EXPECT_TRUE(spline.m_segments.empty());
    EXPECT_TRUE(spline.m_points.empty());
    EXPECT_TRUE(spline.m_name.empty());
    EXPECT_EQ(spline.m_startTime, 0.0f);
    EXPECT_EQ(spline.m_rollStartTime, 0.0f);
    EXPECT_EQ(spline.m_rollAngle, 0.7853982f);
    EXPECT_EQ(spline.m_rollDuration, 5.0f);
    EXPECT_EQ(spline.m_rollFrom.z, from.z);
    EXPECT_EQ(spline.m_rollFrom.w, from.w);
    EXPECT_EQ(spline.m_rollTo.w, to.w);
    EXPECT_TRUE(spline.m_fullRoll);
}

TEST(Spline, EachPointFromTheFourthAddsASegmentBetweenTheMiddlePoints) {
    Spline spline = MakeSpline({});
    const std::vector<std::size_t> segmentsAfter = {0, 0, 0, 1, 2, 3, 4};
    for (std::size_t i = 0; i < kShipOnePath.size(); ++i) {
        spline.AddPoint(kShipOnePath[i]);
        EXPECT_EQ(spline.m_segments.size(), segmentsAfter[i]) << i;
    }
    for (std::size_t k = 0; k < spline.m_segments.size(); ++k) {
        SCOPED_TRACE(k);
        const auto [start, startText] = Observed([&] { return spline.GetSegmentPoint(0.0f, static_cast<int>(k)); });
        const auto [end, endText] = Observed([&] { return spline.GetSegmentPoint(1.0f, static_cast<int>(k)); });
        ExpectNear(start, kShipOnePath[k + 1], 0.0f);
        ExpectNear(end, kShipOnePath[k + 2], 1e-3f);
        EXPECT_EQ(startText + endText, "");
    }
}

TEST(Spline, CollinearEquallySpacedPointsGiveAStraightConstantSpeedSegment) {
    const Spline spline = MakeSpline({{0, 0, 0}, {1, 2, 3}, {2, 4, 6}, {3, 6, 9}});
    ASSERT_EQ(spline.m_segments.size(), 1u);
    const SplineSegment& s = spline.m_segments[0];
    ExpectNear(s.a, {0, 0, 0}, 0.0f);
    ExpectNear(s.b, {0, 0, 0}, 0.0f);
    ExpectNear(s.c, {1, 2, 3}, 0.0f);
    ExpectNear(s.d, {1, 2, 3}, 0.0f);
    for (const float u : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        ExpectNear(spline.GetSegmentPoint(u, 0), {1 + u, 2 + 2 * u, 3 + 3 * u}, 1e-6f);
    }
}

TEST(Spline, GetPointAlongTheSevenPointPath) {
    const Spline spline = MakeSpline(kShipOnePath);
    const Float3 origin{0, 0, 0};
    struct Case { float t; Float3 expected; std::string output; };
    const std::vector<Case> cases = {
        {0.0f, kShipOnePath[1], ""},
        {-0.0f, kShipOnePath[1], ""},
        {1.0f, kShipOnePath[2], ""},
        {2.0f, kShipOnePath[3], ""},
        {4.0f, kShipOnePath[5], ""},
        {2.0005f, kShipOnePath[3], "Warning [Spaceship Spline 1]: t is out of range(1.0005 clamped)\n"},
        {4.001f, kShipOnePath[5], "Warning [Spaceship Spline 1]: t is out of range(1.001 clamped)\n"},
        {4.5f, origin, "t is too high\n"},
        {5.0f, origin, "t is too high\n"},
        {-0.5f, origin, "t is too high\n"},
        {std::numeric_limits<float>::quiet_NaN(), origin, "t is too high\n"},
        {std::numeric_limits<float>::infinity(), origin, "t is too high\n"},
        {-1e20f, origin, "t is too high\n"},
        {3e9f, origin, "t is too high\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        const auto [point, output] = Observed([&] { return spline.GetPoint(c.t); });
        ExpectNear(point, c.expected, 1e-3f);
        EXPECT_EQ(output, c.output);
    }
    // Between whole numbers t is the segment's local parameter.
    for (const float t : {0.3f, 1.5f, 3.25f, 3.999f}) {
        const int index = static_cast<int>(std::floor(t));
        ExpectNear(spline.GetPoint(t), spline.GetSegmentPoint(t - static_cast<float>(index), index), 0.0f);
    }
}

TEST(Spline, SegmentParameterOutsideZeroToOneIsClampedWithAWarning) {
    const Spline spline = MakeSpline(kShipOnePath, "Spaceship Spline 5");
    struct Case { float u; int index; Float3 expected; std::string output; };
    const std::vector<Case> cases = {
        {-0.25f, 0, kShipOnePath[1], "Warning [Spaceship Spline 5]: t is out of range(-0.25 clamped)\n"},
        {1.0004f, 0, kShipOnePath[2], "Warning [Spaceship Spline 5]: t is out of range(1.0004 clamped)\n"},
        {7.0f, 3, kShipOnePath[5], "Warning [Spaceship Spline 5]: t is out of range(7 clamped)\n"},
        {0.5f, 4, {0, 0, 0}, "t is too high\n"},
        {0.5f, -1, {0, 0, 0}, "t is too high\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "u = " << c.u << " on " << c.index);
        const auto [point, output] = Observed([&] { return spline.GetSegmentPoint(c.u, c.index); });
        ExpectNear(point, c.expected, 1e-3f);
        EXPECT_EQ(output, c.output);
    }
}

TEST(Spline, FewerThanFourPointsHaveNoPath) {
    for (std::size_t count = 0; count < 4; ++count) {
        const Spline spline = MakeSpline(std::vector<Float3>(kShipOnePath.begin(), kShipOnePath.begin() + count));
        const auto [point, output] = Observed([&] { return spline.GetPoint(0.0f); });
        ExpectNear(point, {0, 0, 0}, 0.0f);
        EXPECT_EQ(output, "t is too high\n");
    }
}

TEST(Spline, RepeatedControlPointsGiveAFinitePath) {
    const std::vector<std::vector<Float3>> paths = {
        {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {20, 0, 5}, {30, 0, 0}},  // first two equal
        {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {20, 0, 5}, {30, 0, 0}},  // a repeated middle point
        {{0, 0, 0}, {10, 0, 0}, {20, 0, 5}, {30, 0, 0}, {30, 0, 0}},  // last two equal
        {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}},                 // all equal
    };
    for (const auto& path : paths) {
        const Spline spline = MakeSpline(path);
        for (std::size_t k = 0; k < spline.m_segments.size(); ++k) {
            SCOPED_TRACE(k);
            const SplineSegment& s = spline.m_segments[k];
            EXPECT_TRUE(IsFinite(s.a) && IsFinite(s.b) && IsFinite(s.c) && IsFinite(s.d));
            ExpectNear(spline.GetSegmentPoint(0.0f, static_cast<int>(k)), path[k + 1], 1e-5f);
            ExpectNear(spline.GetSegmentPoint(1.0f, static_cast<int>(k)), path[k + 2], 1e-4f);
            EXPECT_TRUE(IsFinite(spline.GetSegmentPoint(0.5f, static_cast<int>(k))));
        }
    }
}

} // namespace
