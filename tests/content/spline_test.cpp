/*
 * Checks the centripetal Catmull-Rom path that is built point by point and then sampled. AddPoint
 * turns four neighbouring control points into one cubic segment between the middle two;
 * GetSegmentPoint evaluates one segment at a parameter from 0 to 1, and GetPoint takes a parameter
 * over the whole path, whose integer part picks the segment. Out-of-range input is answered with a
 * clamped point or the origin plus a line on standard output, so many tests compare the printed
 * text as well as the point.
 */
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

// Seven points give four segments. The first and last points only shape the tangents, so the path
// itself runs from index 1 to index 5.
const std::vector<Float3> kShipOnePath = {{120, 0, 100}, {70, 0, 60}, {20, 0, 50}, {4, 0, 0},
                                          {20, 0, -50}, {60, 0, -600}, {100, 0, -100}};

// Points go in through AddPoint one at a time, which is what creates the segments. The roll values
// have no influence on the points returned; the name matters because warnings quote it.
Spline MakeSpline(const std::vector<Float3>& points, const std::string& name = "Spaceship Spline 1") {
    Spline spline(0.0f, 5.0f, {0, 0, 0, 1}, {0, 0, -0.38268343f, 0.9238795f}, false);
    spline.m_name = name;
    for (const Float3 p : points) spline.AddPoint(p);
    return spline;
}

// The point and what was written to standard output while computing it.
template <class Sample>
std::pair<Float3, std::string> Observed(Sample sample) {
    // The capture has to start before the sample runs and be collected right after it. Only one
    // capture can be open at a time, so samples must not be nested.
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
    // The count is the number of points less three, and never below zero.
    const std::vector<std::size_t> segmentsAfter = {0, 0, 0, 1, 2, 3, 4};
    for (std::size_t i = 0; i < kShipOnePath.size(); ++i) {
        spline.AddPoint(kShipOnePath[i]);
        EXPECT_EQ(spline.m_segments.size(), segmentsAfter[i]) << i;
    }
    for (std::size_t k = 0; k < spline.m_segments.size(); ++k) {
        SCOPED_TRACE(k);
        const auto [start, startText] = Observed([&] { return spline.GetSegmentPoint(0.0f, static_cast<int>(k)); });
        const auto [end, endText] = Observed([&] { return spline.GetSegmentPoint(1.0f, static_cast<int>(k)); });
        // At parameter 0 only the constant coefficient remains, so the start is exact. At 1 all
        // four coefficients are summed, and rounding needs a small tolerance.
        ExpectNear(start, kShipOnePath[k + 1], 0.0f);
        ExpectNear(end, kShipOnePath[k + 2], 1e-3f);
        // Both ends belong to the valid range, so neither may cause a warning.
        EXPECT_EQ(startText + endText, "");
    }
}

// The centripetal Catmull-Rom curve through p0..p3 between p1 and p2, by the Barry-Goldman pyramid of
// interpolations over the knots 0, t1, t2, t3 (intervals the square roots of the chords), at the
// fraction u of the way from p1's knot to p2's. Worked out in double precision, independently of the
// segment coefficients the path stores.
Float3 BarryGoldman(const Float3 (&p)[4], double u) {
    struct D3 {
        double x, y, z;
    };
    const auto d = [](Float3 v) { return D3{v.x, v.y, v.z}; };
    const auto chordRoot = [](D3 a, D3 b) {
        // The fourth root of the squared distance is the square root of the distance. From (70, 0,
        // 60) to (20, 0, 50) the squared distance is 2600 and the interval about 7.14.
        return std::pow((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z), 0.25);
    };
    const auto lerp = [](D3 a, D3 b, double ta, double tb, double t) {
        // The weights may leave 0 to 1, which the pyramid's first level relies on to extrapolate.
        // Equal knots would divide by zero, so neighbouring points must differ here.
        const double wa = (tb - t) / (tb - ta), wb = (t - ta) / (tb - ta);
        return D3{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z};
    };
    const D3 q0 = d(p[0]), q1 = d(p[1]), q2 = d(p[2]), q3 = d(p[3]);
    const double t0 = 0, t1 = t0 + chordRoot(q0, q1), t2 = t1 + chordRoot(q1, q2), t3 = t2 + chordRoot(q2, q3);
    const double t = t1 + u * (t2 - t1);
    // Three lines through neighbouring points are blended into two curves and then into one. On
    // the way a1 is extended beyond p1 and a3 back before p2, since t lies between t1 and t2.
    const D3 a1 = lerp(q0, q1, t0, t1, t), a2 = lerp(q1, q2, t1, t2, t), a3 = lerp(q2, q3, t2, t3, t);
    const D3 b1 = lerp(a1, a2, t0, t2, t), b2 = lerp(a2, a3, t1, t3, t);
    const D3 c = lerp(b1, b2, t1, t2, t);
    return {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
}

// Inside the segments of a curved path (the first ship's), where the tangents decide the shape.
TEST(Spline, InteriorPointsOfTheFirstShipsPathLieOnTheCentripetalCurve) {
    const Spline spline = MakeSpline(kShipOnePath);
    ASSERT_EQ(spline.m_segments.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        const Float3 window[4] = {kShipOnePath[k], kShipOnePath[k + 1], kShipOnePath[k + 2], kShipOnePath[k + 3]};
        for (const double u : {0.25, 0.5, 0.75}) {
            SCOPED_TRACE("segment " + std::to_string(k) + " at u = " + std::to_string(u));
            const Float3 expected = BarryGoldman(window, u);
            ExpectNear(spline.GetSegmentPoint(static_cast<float>(u), k), expected, 2e-3f);
            // Quarters are exact in binary, so k + u loses nothing and both ways of asking reach
            // the same local parameter.
            ExpectNear(spline.GetPoint(static_cast<float>(k + u)), expected, 2e-3f);
        }
    }
    // The middle of the first segment, worked out on paper: the curve bulges towards +z, above the
    // chord's midpoint (45, 0, 55).
    ExpectNear(spline.GetSegmentPoint(0.5f, 0), {43.1933f, 0.0f, 55.9223f}, 2e-3f);
}

TEST(Spline, CollinearEquallySpacedPointsGiveAStraightConstantSpeedSegment) {
    const Spline spline = MakeSpline({{0, 0, 0}, {1, 2, 3}, {2, 4, 6}, {3, 6, 9}});
    ASSERT_EQ(spline.m_segments.size(), 1u);
    const SplineSegment& s = spline.m_segments[0];
    // With equal spacing the cubic and quadratic terms vanish, leaving d + c * u. Here c is the
    // step between points and d the second point; both happen to be (1, 2, 3).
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
    // A whole t may be read as the end of the segment before it, which is how t = 4 stays valid
    // although there is no segment 4. The same goes for a tiny excess: 2.0005 becomes 1.0005 on
    // segment 1 and is clamped with a warning. Clearly outside values give the origin. Infinity,
    // NaN, -1e20 and 3e9 do not fit into an int, so they must be refused without relying on a
    // conversion.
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
        // 3.999 still belongs to segment 3, as it lies below the whole number.
        const int index = static_cast<int>(std::floor(t));
        ExpectNear(spline.GetPoint(t), spline.GetSegmentPoint(t - static_cast<float>(index), index), 0.0f);
    }
}

TEST(Spline, SegmentParameterOutsideZeroToOneIsClampedWithAWarning) {
    const Spline spline = MakeSpline(kShipOnePath, "Spaceship Spline 5");
    struct Case { float u; int index; Float3 expected; std::string output; };
    // The warning prints the parameter as it was passed in, before clamping. A wrong segment index
    // is a different case: it yields the origin even when the parameter is valid, and its message
    // carries no name.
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
        // Without a segment even t = 0 is refused, so the origin here is the error result and not
        // a point of the path.
        const auto [point, output] = Observed([&] { return spline.GetPoint(0.0f); });
        ExpectNear(point, {0, 0, 0}, 0.0f);
        EXPECT_EQ(output, "t is too high\n");
    }
}

TEST(Spline, RepeatedControlPointsGiveAFinitePath) {
    // Equal neighbours make a knot interval zero, which would divide by zero in the plain tangent
    // formula. The lists put the zero interval before, within and after a segment, and finally
    // everywhere at once.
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
            // The stored coefficients are checked themselves, because an infinite or NaN value
            // would spoil the points computed from them.
            EXPECT_TRUE(IsFinite(s.a) && IsFinite(s.b) && IsFinite(s.c) && IsFinite(s.d));
            ExpectNear(spline.GetSegmentPoint(0.0f, static_cast<int>(k)), path[k + 1], 1e-5f);
            // A finite result is not enough: the segment still has to join its two control points,
            // even when they coincide.
            ExpectNear(spline.GetSegmentPoint(1.0f, static_cast<int>(k)), path[k + 2], 1e-4f);
            EXPECT_TRUE(IsFinite(spline.GetSegmentPoint(0.5f, static_cast<int>(k))));
        }
    }
}

} // namespace
