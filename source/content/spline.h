#pragma once

#include "scene/math.h"

#include <string>
#include <vector>

// One cubic piece of a path: the point at local parameter u is a u^3 + b u^2 + c u + d.
struct SplineSegment {
    Float3 a;
    Float3 b;
    Float3 c;
    Float3 d;
};

// The flight path of one spaceship: a centripetal Catmull-Rom curve through control points, kept
// as precomputed cubic segments, with the start and roll values its ship reads. All set-up
// happens in AddPoint; sampling allocates nothing. Diagnostics go to standard output.
class Spline {
public:
    Spline(float rollAngle, float rollDuration, const Float4& rollFrom, const Float4& rollTo, bool fullRoll);

    // Appends a control point; from the fourth point on, each point adds the segment that runs
    // between the two points before it.
    void AddPoint(Float3 p);

    // The point at path parameter t: the whole part picks the segment, the fraction is the local
    // parameter. A whole-number t of 1 or more is the end of the previous segment. Outside the
    // path: "t is too high" and the origin.
    Float3 GetPoint(float t) const;

    // The point of segment `index` at local parameter u, clamped to [0, 1] with a warning.
    Float3 GetSegmentPoint(float u, int index) const;

    std::vector<SplineSegment> m_segments;
    std::vector<Float3> m_points;
    // Used only in warnings.
    std::string m_name;
    // Seconds of demo time: the ship moves once the demo time is greater.
    float m_startTime = 0.0f;
    float m_rollStartTime = 0.0f;
    // Radians about the ship's own z axis.
    float m_rollAngle;
    Float4 m_rollFrom;
    Float4 m_rollTo;
    float m_rollDuration;
    // True: one full turn about the ship's z axis; false: a blend from m_rollFrom to m_rollTo.
    bool m_fullRoll;

private:
    // Writes "t is too high" and gives the origin.
    static Float3 OutsideThePath();
};
