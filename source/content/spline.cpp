#include "content/spline.h"

#include <cmath>
#include <cstdint>
#include <iostream>

namespace {

// Centripetal parameterisation: the knot interval is the square root of the chord length.
float KnotInterval(Float3 from, Float3 to) {
    return std::pow(Length(to - from), 0.5f);
}

// v / interval, where a zero interval means v itself is zero (repeated control points): the
// quotient is then taken as zero, the limit of v / sqrt(|v|), instead of 0 / 0.
Float3 PerInterval(Float3 v, float interval) {
    return interval == 0.0f ? Float3{} : v / interval;
}

} // namespace

Spline::Spline(float rollAngle, float rollDuration, const Float4& rollFrom, const Float4& rollTo, bool fullRoll)
    : m_rollAngle(rollAngle), m_rollFrom(rollFrom), m_rollTo(rollTo), m_rollDuration(rollDuration),
      m_fullRoll(fullRoll) {}

void Spline::AddPoint(Float3 p) {
    m_points.push_back(p);
    const std::size_t n = m_points.size();
    if (n < 4) {
        return;
    }
    const Float3 p0 = m_points[n - 4], p1 = m_points[n - 3], p2 = m_points[n - 2], p3 = m_points[n - 1];
    const float t01 = KnotInterval(p0, p1);
    const float t12 = KnotInterval(p1, p2);
    const float t23 = KnotInterval(p2, p3);

    // End tangents with tension 0, at scale 1.
    const Float3 m1 = (p2 - p1) + t12 * (PerInterval(p1 - p0, t01) - PerInterval(p2 - p0, t01 + t12));
    const Float3 m2 = (p2 - p1) + t12 * (PerInterval(p3 - p2, t23) - PerInterval(p3 - p1, t12 + t23));

    SplineSegment segment;
    segment.a = 2.0f * (p1 - p2) + m1 + m2;
    segment.b = -3.0f * (p1 - p2) - 2.0f * m1 - m2;
    segment.c = m1;
    segment.d = p1;
    m_segments.push_back(segment);
}

Float3 Spline::GetPoint(float t) const {
    const float whole = std::floor(t);
    // Also catches NaN and values no 32-bit index can hold.
    if (!(whole >= -2147483648.0f && whole < 2147483648.0f)) {
        return OutsideThePath();
    }
    auto i = static_cast<std::int32_t>(whole);
    // The end of a segment (and a hair past it) belongs to that segment, not the next one.
    if (i > 0 && t - static_cast<float>(i) < 0.001f) {
        --i;
    }
    // Negative indices wrap to huge values and are refused with the rest.
    if (static_cast<std::uint64_t>(static_cast<std::int64_t>(i)) >= m_segments.size()) {
        return OutsideThePath();
    }
    return GetSegmentPoint(t - static_cast<float>(i), i);
}

Float3 Spline::GetSegmentPoint(float u, int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_segments.size()) {
        return OutsideThePath();
    }
    if (u > 1.0f || u < 0.0f) {
        std::cout << "Warning [" << m_name << "]: t is out of range(" << u << " " << "clamped)\n";
        u = u > 1.0f ? 1.0f : 0.0f;
    }
    const SplineSegment& s = m_segments[static_cast<std::size_t>(index)];
    const float u2 = u * u;
    const float u3 = u2 * u;
    return ((s.a * u3 + s.b * u2) + s.c * u) + s.d;
}

Float3 Spline::OutsideThePath() {
    std::cout << "t is too high\n";
    return {};
}
