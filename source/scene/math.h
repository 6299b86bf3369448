#pragma once

// The vector, quaternion and matrix arithmetic shared by every part of the demo.
//
// Conventions: single precision; vectors are (x, y, z, w); quaternions are (x, y, z, w) with w the
// real part; matrices are 4 x 4, stored row by row and applied to row vectors, so a point p maps to
// p * M and A * B applies A first. Coordinates are left-handed, +Y up, cameras look down +Z.
// Angles are radians.

#include <cmath>
#include <limits>

#include <xmmintrin.h>

struct Float3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct alignas(16) Float4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// Four rows of four floats, 64 contiguous bytes: rows[0].x, rows[0].y ... rows[3].w.
struct alignas(16) Float4x4 {
    Float4 rows[4];

    const float* Data() const { return &rows[0].x; }
};

static_assert(sizeof(Float4) == 16);
static_assert(sizeof(Float4x4) == 64);

// pi / 180 as the float the demo's degree conversions use.
inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;

// ---- Float3 --------------------------------------------------------------------------------------

inline Float3 operator+(Float3 a, Float3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Float3 operator-(Float3 a, Float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Float3 operator-(Float3 a) { return {-a.x, -a.y, -a.z}; }
inline Float3 operator*(Float3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Float3 operator*(float s, Float3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline Float3 operator/(Float3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }

inline float Dot(Float3 a, Float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(Float3 v) { return std::sqrt(Dot(v, v)); }
inline Float3 Cross(Float3 a, Float3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// ---- Float4 --------------------------------------------------------------------------------------

inline Float4 operator+(Float4 a, Float4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline Float4 operator-(Float4 a, Float4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline Float4 operator-(Float4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
inline Float4 operator*(Float4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline Float4 operator*(float s, Float4 a) { return a * s; }

inline Float3 ToFloat3(Float4 v) { return {v.x, v.y, v.z}; }
inline Float4 ToFloat4(Float3 v, float w) { return {v.x, v.y, v.z, w}; }

// Products over x, y, z only; w does not take part.
inline float Dot3(Float4 a, Float4 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// w of the result is 0.
inline Float4 Cross3(Float4 a, Float4 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
inline float Dot4(Float4 a, Float4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

namespace math_detail {

// Divides every lane of `v` by the square root of `lengthSquared`. A zero length gives the zero
// vector (a direction that is not there stays not there, instead of becoming NaN); an infinite
// one gives NaN in every lane, because no finite direction can be recovered from it.
inline Float4 DivideByLength(Float4 v, float lengthSquared) {
    if (lengthSquared == 0.0f) {
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    if (lengthSquared == std::numeric_limits<float>::infinity()) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan, nan};
    }
    const float length = std::sqrt(lengthSquared);
    return {v.x / length, v.y / length, v.z / length, v.w / length};
}

} // namespace math_detail

// x, y, z divided by their length; w of the result is 0.
inline Float4 Normalize3(Float4 v) {
    return math_detail::DivideByLength({v.x, v.y, v.z, 0.0f}, Dot3(v, v));
}
// All four lanes divided by the four-lane length (used for quaternions).
inline Float4 Normalize4(Float4 v) { return math_detail::DivideByLength(v, Dot4(v, v)); }
inline Float3 Normalize(Float3 v) { return ToFloat3(Normalize3(ToFloat4(v, 0.0f))); }

// ---- scalars -------------------------------------------------------------------------------------

// hi if v > hi, else lo if v < lo, else v (a NaN stays NaN).
inline float Clamp(float v, float lo, float hi) { return v > hi ? hi : (v < lo ? lo : v); }
// (3 - 2c) c^2: eases 0..1 in and out.
inline float Smoothstep(float c) { return (3.0f - 2.0f * c) * c * c; }
// u^3 (u (6u - 15) + 10): eases 0..1 in and out with zero acceleration at both ends.
inline float Smootherstep(float u) { return u * u * u * (u * (6.0f * u - 15.0f) + 10.0f); }

// ---- matrices ------------------------------------------------------------------------------------

inline Float4x4 Identity() {
    return {{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
}

// a * b: the transformation a followed by b.
inline Float4x4 Multiply(const Float4x4& a, const Float4x4& b) {
    const __m128 b0 = _mm_load_ps(&b.rows[0].x);
    const __m128 b1 = _mm_load_ps(&b.rows[1].x);
    const __m128 b2 = _mm_load_ps(&b.rows[2].x);
    const __m128 b3 = _mm_load_ps(&b.rows[3].x);
    Float4x4 result;
    for (int i = 0; i < 4; ++i) {
        const Float4& row = a.rows[i];
        __m128 sum = _mm_mul_ps(_mm_set1_ps(row.x), b0);
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row.y), b1));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row.z), b2));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row.w), b3));
        _mm_store_ps(&result.rows[i].x, sum);
    }
    return result;
}
inline Float4x4 operator*(const Float4x4& a, const Float4x4& b) { return Multiply(a, b); }

inline Float4x4 Transpose(const Float4x4& m) {
    __m128 r0 = _mm_load_ps(&m.rows[0].x);
    __m128 r1 = _mm_load_ps(&m.rows[1].x);
    __m128 r2 = _mm_load_ps(&m.rows[2].x);
    __m128 r3 = _mm_load_ps(&m.rows[3].x);
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    Float4x4 result;
    _mm_store_ps(&result.rows[0].x, r0);
    _mm_store_ps(&result.rows[1].x, r1);
    _mm_store_ps(&result.rows[2].x, r2);
    _mm_store_ps(&result.rows[3].x, r3);
    return result;
}

// The row vector v times m, all four lanes (w = 1 transforms a point, w = 0 a direction).
inline Float4 Transform(Float4 v, const Float4x4& m) {
    return m.rows[0] * v.x + m.rows[1] * v.y + m.rows[2] * v.z + m.rows[3] * v.w;
}

// Diagonal (s.x, s.y, s.z, 1); s.w is ignored.
inline Float4x4 Scale(Float4 s) {
    return {{{s.x, 0.0f, 0.0f, 0.0f}, {0.0f, s.y, 0.0f, 0.0f}, {0.0f, 0.0f, s.z, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
}
// The identity with the last row (p.x, p.y, p.z, 1); p.w is ignored.
inline Float4x4 Translation(Float4 p) {
    return {{{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {p.x, p.y, p.z, 1.0f}}};
}
// Turn by `angle` about +Y; positive angles take +Z towards +X.
inline Float4x4 RotY(float angle) {
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    return {{{c, 0.0f, -s, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {s, 0.0f, c, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
}

// Left-handed perspective projection onto depth 0..1, vertical field of view `fovY`.
inline Float4x4 PerspectiveFovLH(float fovY, float aspect, float nearZ, float farZ) {
    const float s = std::sin(0.5f * fovY);
    const float c = std::cos(0.5f * fovY);
    const float yScale = c / s;
    const float xScale = yScale / aspect;
    const float q = farZ / (farZ - nearZ);
    return {{{xScale, 0.0f, 0.0f, 0.0f}, {0.0f, yScale, 0.0f, 0.0f}, {0.0f, 0.0f, q, 1.0f}, {0.0f, 0.0f, -q * nearZ, 0.0f}}};
}

// Left-handed orthographic projection of a width x height view centred on the origin, depth 0..1.
inline Float4x4 OrthographicLH(float width, float height, float nearZ, float farZ) {
    const float range = 1.0f / (farZ - nearZ);
    return {{{2.0f / width, 0.0f, 0.0f, 0.0f},
             {0.0f, 2.0f / height, 0.0f, 0.0f},
             {0.0f, 0.0f, range, 0.0f},
             {0.0f, 0.0f, -nearZ * range, 1.0f}}};
}

// Left-handed view matrix of an eye at `eye` looking along `direction`, with `up` giving the
// vertical. Only x, y, z of the arguments are used.
inline Float4x4 LookToLH(Float4 eye, Float4 direction, Float4 up) {
    const Float4 zAxis = Normalize3(direction);
    const Float4 xAxis = Normalize3(Cross3(up, zAxis));
    const Float4 yAxis = Cross3(zAxis, xAxis);
    return {{{xAxis.x, yAxis.x, zAxis.x, 0.0f},
             {xAxis.y, yAxis.y, zAxis.y, 0.0f},
             {xAxis.z, yAxis.z, zAxis.z, 0.0f},
             {-Dot3(xAxis, eye), -Dot3(yAxis, eye), -Dot3(zAxis, eye), 1.0f}}};
}

// ---- quaternions ---------------------------------------------------------------------------------

inline constexpr Float4 kIdentityQuaternion{0.0f, 0.0f, 0.0f, 1.0f};

// The Hamilton product a b (applies b first, then a, when used as q v q*).
inline Float4 HamiltonProduct(Float4 a, Float4 b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The rotation a followed by the rotation b (the Hamilton product b a).
inline Float4 QuaternionMultiply(Float4 a, Float4 b) { return HamiltonProduct(b, a); }

inline Float4 QuaternionConjugate(Float4 q) { return {-q.x, -q.y, -q.z, q.w}; }

// Pitch about X, yaw about Y, roll about Z: roll is applied first, then pitch, then yaw.
inline Float4 QuaternionFromEuler(float pitch, float yaw, float roll) {
    const float sp = std::sin(0.5f * pitch), cp = std::cos(0.5f * pitch);
    const float sy = std::sin(0.5f * yaw), cy = std::cos(0.5f * yaw);
    const float sr = std::sin(0.5f * roll), cr = std::cos(0.5f * roll);
    return {sp * cy * cr + cp * sy * sr,
            cp * sy * cr - sp * cy * sr,
            cp * cy * sr - sp * sy * cr,
            cp * cy * cr + sp * sy * sr};
}
// The same with pitch, yaw and roll in the x, y, z lanes; w is ignored.
inline Float4 QuaternionFromEuler(Float4 angles) { return QuaternionFromEuler(angles.x, angles.y, angles.z); }

// v (w taken as 0) rotated by the unit quaternion q: q v q*.
inline Float4 RotateVector(Float4 v, Float4 q) {
    return HamiltonProduct(HamiltonProduct(q, {v.x, v.y, v.z, 0.0f}), QuaternionConjugate(q));
}

// Turn by `angle` about `axis` (normalised here; a zero axis gives no turn axis at all).
inline Float4 QuaternionRotationAxis(Float4 axis, float angle) {
    const Float4 unit = Normalize3(axis);
    const float s = std::sin(0.5f * angle);
    return {unit.x * s, unit.y * s, unit.z * s, std::cos(0.5f * angle)};
}

// The rotation matrix of q. Applied as written to any quaternion, unit or not: the all-zero
// quaternion gives the identity.
inline Float4x4 MatrixFromQuaternion(Float4 q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float xw = q.x * q.w, yw = q.y * q.w, zw = q.z * q.w;
    return {{{1.0f - 2.0f * yy - 2.0f * zz, 2.0f * xy + 2.0f * zw, 2.0f * xz - 2.0f * yw, 0.0f},
             {2.0f * xy - 2.0f * zw, 1.0f - 2.0f * xx - 2.0f * zz, 2.0f * yz + 2.0f * xw, 0.0f},
             {2.0f * xz + 2.0f * yw, 2.0f * yz - 2.0f * xw, 1.0f - 2.0f * xx - 2.0f * yy, 0.0f},
             {0.0f, 0.0f, 0.0f, 1.0f}}};
}

// The quaternion whose rotation matrix is the upper 3 x 3 of m, computed from the largest of
// w, x, y, z so that no small number is divided by. Not normalised. The all-zero matrix gives
// (0.5, 0, 0, 0).
inline Float4 QuaternionFromMatrix(const Float4x4& m) {
    const float m00 = m.rows[0].x, m01 = m.rows[0].y, m02 = m.rows[0].z;
    const float m10 = m.rows[1].x, m11 = m.rows[1].y, m12 = m.rows[1].z;
    const float m20 = m.rows[2].x, m21 = m.rows[2].y, m22 = m.rows[2].z;
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        const float root = std::sqrt(1.0f + trace);
        const float k = 0.5f / root;
        return {(m12 - m21) * k, (m20 - m02) * k, (m01 - m10) * k, 0.5f * root};
    }
    if (m00 >= m11 && m00 >= m22) {
        const float root = std::sqrt(1.0f + m00 - m11 - m22);
        const float k = 0.5f / root;
        return {0.5f * root, (m01 + m10) * k, (m02 + m20) * k, (m12 - m21) * k};
    }
    if (m11 >= m22) {
        const float root = std::sqrt(1.0f - m00 + m11 - m22);
        const float k = 0.5f / root;
        return {(m01 + m10) * k, 0.5f * root, (m12 + m21) * k, (m20 - m02) * k};
    }
    const float root = std::sqrt(1.0f - m00 - m11 + m22);
    const float k = 0.5f / root;
    return {(m02 + m20) * k, (m12 + m21) * k, 0.5f * root, (m01 - m10) * k};
}

// Spherical interpolation from q0 (s = 0) to q1 (s = 1) along the shorter arc; nearly equal
// quaternions are blended linearly. Not normalised.
inline Float4 QuaternionSlerp(Float4 q0, Float4 q1, float s) {
    float c = Dot4(q0, q1);
    const float sign = c < 0.0f ? -1.0f : 1.0f;
    c *= sign;
    float k0 = 1.0f - s;
    float k1 = s;
    if (c < 1.0f - 0.00001f) {
        const float sinOmega = std::sqrt(1.0f - c * c);
        const float omega = std::atan2(sinOmega, c);
        k0 = std::sin((1.0f - s) * omega) / sinOmega;
        k1 = std::sin(s * omega) / sinOmega;
    }
    return q0 * k0 + q1 * (k1 * sign);
}
