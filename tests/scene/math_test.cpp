/*
 * Pins down the conventions of the math module: row vectors multiplied from the left, left-handed
 * axes, clip depth from 0 to 1, and quaternions stored as x, y, z, w. Expected values are worked
 * out by hand, taken from a plain reference product, or come from a second function that must
 * agree. Later tests use earlier functions as tools, for example Transform to probe a view matrix,
 * so when several fail together the first failure is the best place to start.
 */
#include "math_expect.h"
#include "scene/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using math_testing::ExpectNear;

// The textbook triple loop, kept independent of the SIMD product under test.
Float4x4 ReferenceProduct(const Float4x4& a, const Float4x4& b) {
    // Only out is zeroed, because the product adds into it; the loop below fills all of lhs and
    // rhs.
    float lhs[4][4], rhs[4][4], out[4][4] = {};
    for (int i = 0; i < 4; ++i) {
        const Float4 ra = a.rows[i], rb = b.rows[i];
        const float la[4] = {ra.x, ra.y, ra.z, ra.w}, lb[4] = {rb.x, rb.y, rb.z, rb.w};
        for (int j = 0; j < 4; ++j) {
            lhs[i][j] = la[j];
            rhs[i][j] = lb[j];
        }
    }
    // Lane (i, j) is row i of a times column j of b, summed over k.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) out[i][j] += lhs[i][k] * rhs[k][j];
    Float4x4 result;
    for (int i = 0; i < 4; ++i) result.rows[i] = {out[i][0], out[i][1], out[i][2], out[i][3]};
    return result;
}

// Fills the rows with uneven steps and mixed signs, so that a swapped lane or lost sign shows up.
// Counting(1) has the rows {1, 2.5, -3, 3.5}, {5, 6.5, -7, 5.5} and so on.
Float4x4 Counting(float start) {
    Float4x4 m;
    for (int i = 0; i < 4; ++i) {
        const float base = start + 4.0f * static_cast<float>(i);
        m.rows[i] = {base, base + 1.5f, -(base + 2.0f), base * 0.5f + 3.0f};
    }
    return m;
}

// NaN is unequal even to itself, so it cannot be given as an expected value and needs its own
// check.
bool AllNaN(Float4 v) { return std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z) && std::isnan(v.w); }

// ---- matrices ------------------------------------------------------------------------------------

TEST(MatrixProduct, AgreesWithTheTextbookProductAndKeepsOrder) {
    // Two different factors make the order visible: the top left lane is 0 for a * b and 4 for b *
    // a.
    const Float4x4 a = Counting(1.0f), b = Counting(-7.0f);
    ExpectNear(Multiply(a, b), ReferenceProduct(a, b), 1e-4f);
    ExpectNear(a * b, ReferenceProduct(a, b), 1e-4f);
    ExpectNear(Multiply(b, a), ReferenceProduct(b, a), 1e-4f);
    // Multiplying by 0 and 1 rounds nothing, so the result must match exactly.
    ExpectNear(Multiply(a, Identity()), a, 0.0f);
    ExpectNear(Multiply(Identity(), a), a, 0.0f);
}

TEST(MatrixProduct, LeftFactorIsAppliedFirst) {
    // Scale then move: (1, 0, 0) -> (2, 0, 0) -> (2, 5, 0); the other order gives (2, 10, 0).
    const Float4x4 scale = Scale({2.0f, 2.0f, 2.0f, 0.0f});
    const Float4x4 move = Translation({0.0f, 5.0f, 0.0f, 1.0f});
    // The w of 1 brings in the translation row; with w = 0 the move would have no effect.
    ExpectNear(Transform({1.0f, 0.0f, 0.0f, 1.0f}, scale * move), {2.0f, 5.0f, 0.0f, 1.0f});
    ExpectNear(Transform({1.0f, 0.0f, 0.0f, 1.0f}, move * scale), {2.0f, 10.0f, 0.0f, 1.0f});
}

TEST(MatrixTranspose, SwapsRowsAndColumnsAndDataIsRowByRow) {
    const Float4x4 m = Counting(0.0f);
    const Float4x4 t = Transpose(m);
    // Row i, column j lies at i * 4 + j. For example raw[6], row 1 and column 2, must turn up as
    // rawT[9], row 2 and column 1.
    const float* raw = m.Data();
    const float* rawT = t.Data();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(rawT[i * 4 + j], raw[j * 4 + i]) << i << "," << j;
    ExpectNear(Transpose(t), m, 0.0f);
}

TEST(MatrixBuilders, ScaleTranslationAndRotY) {
    // The input's w of 9 is ignored and the corner stays 1; the same holds for the 7 passed to
    // Translation.
    ExpectNear(Scale({2.0f, 3.0f, 4.0f, 9.0f}),
               {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}});
    ExpectNear(Translation({-2.0f, 0.5f, 100.0f, 7.0f}),
               {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-2.0f, 0.5f, 100.0f, 1.0f}}});
    const float angle = 0.3f;
    // With row vectors the negative sine belongs in the first row. Swapping the two signs would
    // turn +Z towards -X.
    ExpectNear(RotY(angle), {{{std::cos(angle), 0, -std::sin(angle), 0},
                              {0, 1, 0, 0},
                              {std::sin(angle), 0, std::cos(angle), 0},
                              {0, 0, 0, 1}}});
    // A quarter turn about +Y takes +Z to +X (left-handed).
    ExpectNear(Transform({0.0f, 0.0f, 1.0f, 0.0f}, RotY(kPi / 2.0f)), {1.0f, 0.0f, 0.0f, 0.0f});
}

TEST(MatrixBuilders, PerspectiveFovLHMapsNearAndFarToDepthZeroAndOne) {
    const float aspect = 1280.0f / 720.0f, nearZ = 0.1f, farZ = 1000.0f;
    const Float4x4 p = PerspectiveFovLH(kPi / 4.0f, aspect, nearZ, farZ);
    // The cotangent of half the 45 degree vertical field of view, about 2.414. The x scale is
    // divided by the aspect ratio, so a wide picture is not stretched.
    const float yScale = std::cos(kPi / 8.0f) / std::sin(kPi / 8.0f);
    // Depth before the divide is z * q - q * nearZ, and w is z itself. At nearZ that is 0; at farZ
    // it is q * (farZ - nearZ) = farZ, and divided by w = farZ it gives 1.
    const float q = farZ / (farZ - nearZ);
    ExpectNear(p, {{{yScale / aspect, 0, 0, 0}, {0, yScale, 0, 0}, {0, 0, q, 1}, {0, 0, -q * nearZ, 0}}});
    const Float4 atNear = Transform({0.0f, 0.0f, nearZ, 1.0f}, p);
    const Float4 atFar = Transform({0.0f, 0.0f, farZ, 1.0f}, p);
    EXPECT_NEAR(atNear.z / atNear.w, 0.0f, 1e-6f);
    EXPECT_NEAR(atFar.z / atFar.w, 1.0f, 1e-6f);
}

TEST(MatrixBuilders, OrthographicLH) {
    const Float4x4 o = OrthographicLH(1280.0f, 720.0f, 0.1f, 1000.0f);
    // Depth is (z - 0.1) * range, so 0.1 maps to 0 and 1000 to 1. Here w stays 1 and no divide is
    // needed.
    const float range = 1.0f / (1000.0f - 0.1f);
    ExpectNear(o, {{{2.0f / 1280.0f, 0, 0, 0}, {0, 2.0f / 720.0f, 0, 0}, {0, 0, range, 0}, {0, 0, -0.1f * range, 1}}});
    // The right edge of the view lands on clip x = 1.
    EXPECT_NEAR(Transform({640.0f, 0.0f, 1.0f, 1.0f}, o).x, 1.0f, 1e-6f);
}

// ---- vectors -------------------------------------------------------------------------------------

TEST(Normalize, DividesByLengthZeroStaysZeroInfinityGivesNaN) {
    // The length is sqrt(9 + 16) = 5. The w of 9 neither counts towards it nor survives.
    ExpectNear(Normalize3({3.0f, 0.0f, -4.0f, 9.0f}), {0.6f, 0.0f, -0.8f, 0.0f});
    // Dividing by a zero length would give 0 / 0, a NaN, so zero vectors have to be handled apart
    // from the others.
    ExpectNear(Normalize3({0.0f, 0.0f, 0.0f, 5.0f}), {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f);
    ExpectNear(Normalize({0.0f, 0.0f, 0.0f}), {0.0f, 0.0f, 0.0f}, 0.0f);
    ExpectNear(Normalize({0.0f, 2.0f, 0.0f}), {0.0f, 1.0f, 0.0f});
    // Here all four lanes count: the length is sqrt(4) = 2.
    ExpectNear(Normalize4({1.0f, 1.0f, 1.0f, 1.0f}), {0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(AllNaN(Normalize3({std::numeric_limits<float>::infinity(), 0.0f, 0.0f, 0.0f})));
    // Finite components whose squared length overflows count as infinite too.
    EXPECT_TRUE(AllNaN(Normalize3({1e30f, 1e30f, 0.0f, 0.0f})));
}

TEST(VectorProducts, CrossIsLeftHandedAxisCycleAndDotIgnoresW) {
    // The w lanes of 7 must not leak into the result, which has w = 0.
    ExpectNear(Cross3({1, 0, 0, 7}, {0, 1, 0, 7}), {0, 0, 1, 0}, 0.0f);
    ExpectNear(Cross3({0, 1, 0, 0}, {0, 0, 1, 0}), {1, 0, 0, 0}, 0.0f);
    // By hand: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
    ExpectNear(Cross({1, 2, 3}, {4, 5, 6}), {-3, 6, -3}, 0.0f);
    // 4 + 10 + 18 = 32; counting w would add 10000.
    EXPECT_EQ(Dot3({1, 2, 3, 100}, {4, 5, 6, 100}), 32.0f);
    EXPECT_EQ(Dot4({1, 2, 3, 4}, {4, 5, 6, 7}), 60.0f);
    EXPECT_EQ(Dot(Float3{1, 2, 3}, Float3{1, 1, 1}), 6.0f);
}

TEST(Scalars, ClampAndEases) {
    struct Case { float v, expected; };
    for (const Case c : std::vector<Case>{{-1.0f, 0.0f}, {0.25f, 0.25f}, {2.0f, 1.0f}}) {
        EXPECT_EQ(Clamp(c.v, 0.0f, 1.0f), c.expected) << c.v;
    }
    // NaN must pass through and not turn into one of the bounds, which depends on the order of the
    // comparisons inside Clamp.
    EXPECT_TRUE(std::isnan(Clamp(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f)));
    EXPECT_EQ(Smoothstep(0.0f), 0.0f);
    EXPECT_EQ(Smoothstep(0.5f), 0.5f);
    EXPECT_EQ(Smoothstep(1.0f), 1.0f);
    EXPECT_EQ(Smootherstep(0.0f), 0.0f);
    // t^3 * (t * (6t - 15) + 10) at 0.25 is 0.015625 * 6.625. Floats hold this value exactly, so
    // plain equality works.
    EXPECT_EQ(Smootherstep(0.25f), 0.103515625f);
    EXPECT_EQ(Smootherstep(0.5f), 0.5f);
    EXPECT_EQ(Smootherstep(1.0f), 1.0f);
}

// ---- view matrix ---------------------------------------------------------------------------------

TEST(LookToLH, CameraBehindTheOriginLookingDownZ) {
    const Float4x4 view = LookToLH({0.0f, 0.0f, -1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f});
    ExpectNear(view, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}}}, 0.0f);
}

TEST(LookToLH, EyeGoesToOriginAndTheLookDirectionToPlusZ) {
    struct Case { Float4 eye, direction, up; };
    // The directions are not unit length, and the last up vector is neither unit length nor at
    // right angles to its direction. The view has to normalise and straighten them itself.
    const std::vector<Case> cases = {
        {{0, 0, -3, 1}, {0, 0, 3, 0}, {0, 1, 0, 0}},
        {{1, 2, 3, 1}, {-2, 0.5f, 4, 0}, {0, 1, 0, 0}},
        {{-5, 0, 10, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {{0, 0, -3, 1}, {-2, -4, 103, 0}, {0.2f, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        const Float4x4 view = LookToLH(c.eye, c.direction, c.up);
        ExpectNear(Transform({c.eye.x, c.eye.y, c.eye.z, 1.0f}, view), {0, 0, 0, 1}, 2e-5f);
        // A point one whole direction in front of the eye must land on the +Z axis at the
        // direction's length, since a view matrix keeps distances. The second case, (-2, 0.5, 4),
        // is 4.5 long and lands at (0, 0, 4.5).
        const Float4 ahead = Transform(c.eye + Float4{c.direction.x, c.direction.y, c.direction.z, 0.0f}, view);
        ExpectNear(ahead, {0, 0, std::sqrt(Dot3(c.direction, c.direction)), 1}, 2e-5f);
        // The up vector stays in the upper half of the picture.
        EXPECT_GT(Transform({c.up.x, c.up.y, c.up.z, 0.0f}, view).y, 0.0f);
    }
}

TEST(LookToLH, ZeroDirectionGivesNoNaN) {
    const Float4x4 view = LookToLH({1, 2, 3, 1}, {0, 0, 0, 0}, {0, 1, 0, 0});
    // A zero direction has no meaningful view, so the test fixes only that no lane is NaN, not
    // what the matrix holds.
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(std::isnan(view.Data()[i])) << i;
}

// ---- quaternions ---------------------------------------------------------------------------------

TEST(QuaternionFromEuler, ZeroAnglesGiveExactIdentity) {
    const Float4 q = QuaternionFromEuler(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 1.0f);
    // The overload for a vector takes x, y and z as angles and ignores the w of 3.
    ExpectNear(QuaternionFromEuler(Float4{0.0f, 0.0f, 0.0f, 3.0f}), kIdentityQuaternion, 0.0f);
}

TEST(QuaternionFromEuler, SingleAxisAnglesAndAFullRoll) {
    const float theta = 0.7f;
    // A quaternion holds the sine and cosine of half the angle. That is why a full turn ends at w
    // = cos(pi) = -1 and not at 1.
    const float s = std::sin(theta / 2.0f), c = std::cos(theta / 2.0f);
    ExpectNear(QuaternionFromEuler(theta, 0.0f, 0.0f), {s, 0, 0, c});
    ExpectNear(QuaternionFromEuler(0.0f, theta, 0.0f), {0, s, 0, c});
    ExpectNear(QuaternionFromEuler(0.0f, 0.0f, theta), {0, 0, s, c});
    // A full turn of roll is the identity rotation with the opposite sign.
    ExpectNear(QuaternionFromEuler(0.0f, 0.0f, kTwoPi), {0.0f, 0.0f, 0.0f, -1.0f});
}

TEST(QuaternionFromEuler, EqualsRollThenPitchThenYawProduct) {
    const std::vector<Float4> angles = {{0.3f, -1.2f, 2.0f, 0}, {1.5f, 0.1f, -0.4f, 0}, {-2.5f, 3.0f, 0.9f, 0}};
    for (const Float4 a : angles) {
        const Float4 pitch = QuaternionFromEuler(a.x, 0, 0), yaw = QuaternionFromEuler(0, a.y, 0);
        const Float4 roll = QuaternionFromEuler(0, 0, a.z);
        // The left operand of QuaternionMultiply is applied first, so roll stands outermost on the
        // left and yaw last on the right.
        ExpectNear(QuaternionFromEuler(a), QuaternionMultiply(roll, QuaternionMultiply(pitch, yaw)));
    }
}

TEST(QuaternionMultiply, IdentityOnEitherSideAndRotationOrder) {
    const Float4 q = Normalize4({0.1f, -0.7f, 0.3f, 0.6f});
    ExpectNear(QuaternionMultiply(kIdentityQuaternion, q), q, 0.0f);
    ExpectNear(QuaternionMultiply(q, kIdentityQuaternion), q, 0.0f);
    // Yaw 90 then pitch 90: +Z -> +X -> +X (pitch keeps X); pitch then yaw: +Z -> -Y -> -Y.
    const Float4 yaw = QuaternionFromEuler(0, kPi / 2, 0), pitch = QuaternionFromEuler(kPi / 2, 0, 0);
    const Float4 forward{0, 0, 1, 0};
    ExpectNear(RotateVector(forward, QuaternionMultiply(yaw, pitch)), {1, 0, 0, 0}, 1e-6f);
    ExpectNear(RotateVector(forward, QuaternionMultiply(pitch, yaw)), {0, -1, 0, 0}, 1e-6f);
}

TEST(RotateVector, YawOfNinetyDegreesTurnsForwardToPlusX) {
    const Float4 q = QuaternionFromEuler(0.0f, 90.0f * kDegreesToRadians, 0.0f);
    ExpectNear(RotateVector({0, 0, 1, 0}, q), {1, 0, 0, 0}, 1e-6f);
    // Yaw leaves +Y in place, and the w of 5 is dropped; the result is a direction with w = 0.
    ExpectNear(RotateVector({0, 1, 0, 5}, q), {0, 1, 0, 0}, 1e-6f);
    ExpectNear(RotateVector({2, 3, 4, 9}, kIdentityQuaternion), {2, 3, 4, 0}, 0.0f);
}

TEST(QuaternionRotationAxis, HalfAngleSineAlongTheNormalisedAxis) {
    const float angle = -kPi / 4.0f;
    // Half of -45 degrees is -22.5, with sine -0.38268343 and cosine 0.9238795. The next check
    // uses an axis of length 5 and must give the same, so the axis is normalised first.
    ExpectNear(QuaternionRotationAxis({0, 0, 1, 0}, angle), {0, 0, -0.38268343f, 0.9238795f});
    ExpectNear(QuaternionRotationAxis({0, 0, 5, 0}, angle), {0, 0, -0.38268343f, 0.9238795f});
    ExpectNear(QuaternionRotationAxis({0, 0, 1, 0}, kTwoPi), {0, 0, 0, -1});
}

TEST(MatrixFromQuaternion, MatchesRotateVectorAndZeroGivesIdentity) {
    // In the usual formula each lane is 0 or 1 plus products of components, so an all-zero
    // quaternion leaves the identity.
    ExpectNear(MatrixFromQuaternion({0, 0, 0, 0}), Identity(), 0.0f);
    ExpectNear(MatrixFromQuaternion(kIdentityQuaternion), Identity(), 0.0f);
    const std::vector<Float4> rotations = {QuaternionFromEuler(0.3f, -1.2f, 2.0f), QuaternionFromEuler(1.5f, 0.1f, -0.4f),
                                           QuaternionRotationAxis({0, 0, 1, 0}, 0.8f)};
    // The three axes check the matrix row by row; the fourth vector checks that the rows add up
    // correctly.
    const std::vector<Float4> vectors = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.5f, -2, 3, 0}};
    for (const Float4 q : rotations)
        for (const Float4 v : vectors) ExpectNear(Transform(v, MatrixFromQuaternion(q)), RotateVector(v, q), 1e-5f);
}

TEST(QuaternionFromMatrix, RecoversTheRotationOnEveryBranch) {
    // Each case makes a different component the largest: w, x, y, z.
    const std::vector<Float4> cases = {
        Normalize4({0.1f, 0.2f, 0.3f, 0.9f}),
        Normalize4({0.9f, 0.2f, -0.3f, 0.1f}),
        Normalize4({0.2f, -0.9f, 0.3f, 0.1f}),
        Normalize4({-0.3f, 0.2f, 0.9f, -0.1f}),
        {0, 0, 1, 0},  // a half turn: trace -1, on the z branch
    };
    for (const Float4 q : cases) {
        // Working from the largest component keeps the division that yields the other three away
        // from zero. The last case has w = 0, where dividing by w would fail.
        const Float4 back = QuaternionFromMatrix(MatrixFromQuaternion(q));
        // q and -q are the same rotation; compare the rotations.
        ExpectNear(MatrixFromQuaternion(back), MatrixFromQuaternion(q), 1e-5f);
        // Two unit quaternions for the same rotation have a dot product of 1 or -1. This also
        // catches a result of the wrong length, which the matrix comparison does not name
        // directly.
        EXPECT_NEAR(std::fabs(Dot4(back, q)), 1.0f, 1e-5f);
    }
}

TEST(QuaternionFromMatrix, AllZeroMatrixGivesAHalfTurnAboutX) {
    const Float4x4 zero{};
    // The trace of 0 does not select the w branch, and the x branch gives sqrt(1 + 0 - 0 - 0) / 2
    // = 0.5 with the other lanes 0. The result is not unit length, so a caller that needs a
    // rotation has to normalise it.
    ExpectNear(QuaternionFromMatrix(zero), {0.5f, 0, 0, 0}, 0.0f);
    ExpectNear(Normalize4(QuaternionFromMatrix(zero)), {1, 0, 0, 0}, 0.0f);
}

TEST(QuaternionSlerp, HalfwayToAMinus45DegreeRollIsMinus22AndAHalf) {
    const Float4 rollTo{0.0f, 0.0f, -0.38268343f, 0.9238795f};
    // Halved twice: half of the -45 degree roll is -22.5 degrees, and the quaternion stores half
    // of that, -11.25 degrees.
    const float half = -22.5f * kDegreesToRadians / 2.0f;
    ExpectNear(QuaternionSlerp(kIdentityQuaternion, rollTo, 0.5f), {0, 0, std::sin(half), std::cos(half)});
    // Both ends of the range must return the inputs themselves, so a blend starts and stops
    // without a jump.
    ExpectNear(QuaternionSlerp(kIdentityQuaternion, rollTo, 0.0f), kIdentityQuaternion);
    ExpectNear(QuaternionSlerp(kIdentityQuaternion, rollTo, 1.0f), rollTo);
    // The same rotation written with the opposite sign takes the same short way.
    ExpectNear(QuaternionSlerp(kIdentityQuaternion, -rollTo, 0.5f), {0, 0, std::sin(half), std::cos(half)});
}

TEST(QuaternionSlerp, EqualQuaternionsBlendLinearly) {
    const Float4 q = Normalize4({0.1f, 0.2f, 0.3f, 0.9f});
    const Float4 blended = QuaternionSlerp(q, q, 0.3f);
    // Between equal quaternions the angle is 0, and the slerp weights would divide by its sine.
    // The plain weighted sum avoids that, and its result is not NaN.
    ExpectNear(blended, q * 0.7f + q * 0.3f, 0.0f);
    for (const float lane : {blended.x, blended.y, blended.z, blended.w}) EXPECT_FALSE(std::isnan(lane));
}

} // namespace
