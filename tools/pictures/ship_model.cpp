#include "ship_model.h"

#include "ship_atlas.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

namespace pictures {

namespace {

using Surface = std::function<Vec3(double a, double b)>;
using Outward = std::function<Vec3(double a, double b, Vec3 point)>;

MeshVertex Vertex(Vec3 position, Vec3 normal, const AtlasRect& region, double fx, double fy) {
    MeshVertex v;
    v.position = position;
    v.normal = normal;
    AtlasUv(region, fx, fy, v.u, v.v);
    return v;
}

// A smooth parametric patch over a in [0, 1] (columns) and b in [0, 1] (rows), with normals from
// the surface's own derivatives, turned to point the way `outward` says. A row whose points all
// coincide (a pointed end) is closed with a fan instead of degenerate quads.
void AddSurface(Mesh& mesh, const Surface& surface, int columns, int rows, const AtlasRect& region, const Outward& outward,
                bool pointAtStart = false, bool pointAtEnd = false, bool rowsAlongX = false) {
    auto normalAt = [&](double a, double b) {
        const double e = 1e-4;
        const double a0 = std::max(0.0, a - e), a1 = std::min(1.0, a + e);
        const double b0 = std::max(0.0, b - e), b1 = std::min(1.0, b + e);
        Vec3 n = Normalize(Cross(surface(a1, b) - surface(a0, b), surface(a, b1) - surface(a, b0)));
        const Vec3 p = surface(a, b);
        const Vec3 hint = outward(a, b, p);
        if (Length(n) < 0.5) {
            n = Normalize(hint);
        }
        return Dot(n, hint) < 0 ? n * -1.0 : n;
    };
    auto vertex = [&](double a, double b) {
        return Vertex(surface(a, b), normalAt(a, b), region, rowsAlongX ? b : a, rowsAlongX ? a : b);
    };
    for (int r = 0; r < rows; ++r) {
        const double b0 = static_cast<double>(r) / rows, b1 = static_cast<double>(r + 1) / rows;
        for (int c = 0; c < columns; ++c) {
            const double a0 = static_cast<double>(c) / columns, a1 = static_cast<double>(c + 1) / columns;
            if (r == 0 && pointAtStart) {
                mesh.AddTriangle(vertex((a0 + a1) / 2, b0), vertex(a0, b1), vertex(a1, b1));
            } else if (r == rows - 1 && pointAtEnd) {
                mesh.AddTriangle(vertex(a0, b0), vertex(a1, b0), vertex((a0 + a1) / 2, b1));
            } else {
                mesh.AddQuad(vertex(a0, b0), vertex(a1, b0), vertex(a1, b1), vertex(a0, b1));
            }
        }
    }
}

// A flat-shaded triangle (hard edges for wings and fins).
void AddFlat(Mesh& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 hint, const AtlasRect& region, double fa[2], double fb[2], double fc[2]) {
    Vec3 n = Normalize(Cross(b - a, c - a));
    if (Dot(n, hint) < 0) {
        n = n * -1.0;
    }
    mesh.AddTriangle(Vertex(a, n, region, fa[0], fa[1]), Vertex(b, n, region, fb[0], fb[1]), Vertex(c, n, region, fc[0], fc[1]));
}

// Catmull-Rom interpolation through evenly listed control values at positions `at`.
double Spline(const std::vector<double>& at, const std::vector<double>& value, double x) {
    std::size_t i = 0;
    while (i + 2 < at.size() && x > at[i + 1]) {
        ++i;
    }
    const double t = Clamp((x - at[i]) / (at[i + 1] - at[i]), 0, 1);
    const double p0 = value[i == 0 ? 0 : i - 1], p1 = value[i], p2 = value[i + 1];
    const double p3 = value[std::min(value.size() - 1, i + 2)];
    return 0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t + (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
}

double SignedPow(double v, double e) { return v < 0 ? -std::pow(-v, e) : std::pow(v, e); }

// Fuselage profile: half-width, half-height and centre height along z.
const std::vector<double> kStationZ{-2.00, -1.80, -1.40, -0.90, -0.30, 0.40, 1.00, 1.55};
const std::vector<double> kStationW{0.00, 0.10, 0.20, 0.28, 0.33, 0.36, 0.34, 0.27};
const std::vector<double> kStationH{0.00, 0.07, 0.15, 0.21, 0.25, 0.27, 0.25, 0.21};
const std::vector<double> kStationY{-0.03, -0.02, 0.00, 0.01, 0.02, 0.02, 0.02, 0.02};
constexpr double kNoseZ = -2.0, kTailZ = 1.55;

double FuselageTopY(double z) {
    return Spline(kStationZ, kStationY, z) + Spline(kStationZ, kStationH, z);
}

// A solid of revolution around an axis parallel to z: `profile` lists (z, radius) pairs.
void AddLathe(Mesh& mesh, Vec3 axis, const std::vector<std::pair<double, double>>& profile, int segments,
              const AtlasRect& region, bool facesAxis, double xScale = 1.0) {
    const std::size_t n = profile.size() - 1;
    auto surface = [&](double a, double b) {
        const double f = b * static_cast<double>(n);
        const std::size_t i = std::min(n - 1, static_cast<std::size_t>(f));
        const double t = f - static_cast<double>(i);
        const double z = Mix(profile[i].first, profile[i + 1].first, t);
        const double r = Mix(profile[i].second, profile[i + 1].second, t);
        const double angle = a * 2 * kPi;
        return Vec3{axis.x + r * xScale * std::cos(angle), axis.y + r * std::sin(angle), z};
    };
    auto outward = [&](double a, double, Vec3 p) {
        const Vec3 radial{p.x - axis.x, p.y - axis.y, 0};
        (void)a;
        return facesAxis ? radial * -1.0 : radial;
    };
    AddSurface(mesh, surface, segments, static_cast<int>(n), region, outward);
}

// A flat disc across the axis, facing +z (towards the back) or -z.
void AddDisc(Mesh& mesh, Vec3 centre, double radius, int segments, const AtlasRect& region, bool facesBack, bool radialUv) {
    const Vec3 normal{0, 0, facesBack ? 1.0 : -1.0};
    for (int s = 0; s < segments; ++s) {
        const double a0 = 2 * kPi * s / segments, a1 = 2 * kPi * (s + 1) / segments;
        const Vec3 p0 = centre + Vec3{radius * std::cos(a0), radius * std::sin(a0), 0};
        const Vec3 p1 = centre + Vec3{radius * std::cos(a1), radius * std::sin(a1), 0};
        auto uvOf = [&](double angle, double r, double& fx, double& fy) {
            if (radialUv) {
                fx = 0.5 + 0.5 * r * std::cos(angle);
                fy = 0.5 + 0.5 * r * std::sin(angle);
            } else {
                fx = angle / (2 * kPi);
                fy = 1.0 - r;
            }
        };
        double c[2], e0[2], e1[2];
        uvOf(0, 0, c[0], c[1]);
        uvOf(a0, 1, e0[0], e0[1]);
        uvOf(a1, 1, e1[0], e1[1]);
        mesh.AddTriangle(Vertex(centre, normal, region, c[0], c[1]), Vertex(p0, normal, region, e0[0], e0[1]),
                         Vertex(p1, normal, region, e1[0], e1[1]));
    }
}

// A thin lifting surface (wing or fin) between a root and a tip chord, lens-shaped in section,
// flat-shaded. `side` is the direction the tip lies in; `up` the direction of the top skin.
struct Blade {
    Vec3 rootLeading, rootTrailing, tipLeading, tipTrailing;
    double rootThickness, tipThickness;
    Vec3 up;
    int spanSteps, chordSteps;
    const AtlasRect* region;
};

void AddBlade(Mesh& mesh, const Blade& blade) {
    auto point = [&](double span, double chord, double side) {
        const Vec3 leading = Lerp(blade.rootLeading, blade.tipLeading, span);
        const Vec3 trailing = Lerp(blade.rootTrailing, blade.tipTrailing, span);
        const double thickness = Mix(blade.rootThickness, blade.tipThickness, span) * std::pow(std::sin(kPi * chord), 0.6);
        return Lerp(leading, trailing, chord) + blade.up * (thickness * side);
    };
    const Vec3 outwardTip = Normalize(blade.tipLeading - blade.rootLeading);
    for (int side = -1; side <= 1; side += 2) {
        const Vec3 hint = blade.up * static_cast<double>(side);
        for (int j = 0; j < blade.spanSteps; ++j) {
            for (int i = 0; i < blade.chordSteps; ++i) {
                const double s0 = static_cast<double>(j) / blade.spanSteps, s1 = static_cast<double>(j + 1) / blade.spanSteps;
                const double c0 = static_cast<double>(i) / blade.chordSteps, c1 = static_cast<double>(i + 1) / blade.chordSteps;
                double f00[2] = {c0, s0}, f10[2] = {c1, s0}, f11[2] = {c1, s1}, f01[2] = {c0, s1};
                AddFlat(mesh, point(s0, c0, side), point(s0, c1, side), point(s1, c1, side), hint, *blade.region, f00, f10, f11);
                AddFlat(mesh, point(s0, c0, side), point(s1, c1, side), point(s1, c0, side), hint, *blade.region, f00, f11, f01);
            }
        }
    }
    // Tip cap between the upper and lower skins.
    for (int i = 1; i < blade.chordSteps; ++i) {
        const double c0 = static_cast<double>(i) / blade.chordSteps, c1 = static_cast<double>(i + 1) / blade.chordSteps;
        const double cp = static_cast<double>(i - 1) / blade.chordSteps;
        double fa[2] = {c0, 1}, fb[2] = {c1, 1}, fc[2] = {cp, 1};
        if (i < blade.chordSteps - 1) {
            AddFlat(mesh, point(1, c0, 1), point(1, c1, 1), point(1, c1, -1), outwardTip, *blade.region, fa, fb, fb);
            AddFlat(mesh, point(1, c0, 1), point(1, c1, -1), point(1, c0, -1), outwardTip, *blade.region, fa, fb, fa);
        } else {
            AddFlat(mesh, point(1, c0, 1), point(1, c1, 1), point(1, c0, -1), outwardTip, *blade.region, fa, fb, fc);
        }
    }
    // The first chord cell is a triangle too: the skins meet at the leading edge.
    double fa[2] = {0, 1}, fb[2] = {1.0 / blade.chordSteps, 1};
    AddFlat(mesh, point(1, 0, 1), point(1, 1.0 / blade.chordSteps, 1), point(1, 1.0 / blade.chordSteps, -1), outwardTip,
            *blade.region, fa, fb, fb);
}

void AddFuselage(Mesh& mesh, int segments, int rings) {
    constexpr double exponent = 2.0 / 2.6;  // a rounded box section
    auto surface = [&](double a, double b) {
        const double z = kNoseZ + (kTailZ - kNoseZ) * std::pow(b, 1.25);  // denser rings at the nose
        const double w = Spline(kStationZ, kStationW, z), h = Spline(kStationZ, kStationH, z);
        const double yc = Spline(kStationZ, kStationY, z);
        const double angle = a * 2 * kPi;
        return Vec3{w * SignedPow(std::cos(angle), exponent), yc + h * SignedPow(std::sin(angle), exponent), z};
    };
    auto outward = [&](double, double b, Vec3 p) {
        const double z = kNoseZ + (kTailZ - kNoseZ) * std::pow(b, 1.25);
        if (b < 0.02) {
            return Vec3{0, 0, -1};
        }
        return Vec3{p.x, p.y - Spline(kStationZ, kStationY, z), 0};
    };
    // The hull region maps the length to x (nose at the left) and the circumference to y.
    AddSurface(mesh, surface, segments, rings, kHullRegion, outward, true, false, true);
    // Tail bulkhead behind everything else, in engine metal.
    const double yc = Spline(kStationZ, kStationY, kTailZ);
    const Vec3 centre{0, yc, kTailZ};
    for (int s = 0; s < segments; ++s) {
        const Vec3 p0 = surface(static_cast<double>(s) / segments, 1.0);
        const Vec3 p1 = surface(static_cast<double>(s + 1) / segments, 1.0);
        mesh.AddTriangle(Vertex(centre, {0, 0, 1}, kMetalRegion, 0.5, 0.5), Vertex(p0, {0, 0, 1}, kMetalRegion, 0.0, 1.0),
                         Vertex(p1, {0, 0, 1}, kMetalRegion, 1.0, 1.0));
    }
}

void AddCanopy(Mesh& mesh, int around, int along) {
    const double z0 = -1.30, length = 1.0, halfWidth = 0.165, rise = 0.17;
    const double baseY = FuselageTopY(-0.8) - 0.05;
    auto surface = [&](double a, double b) {
        // Pointed windscreen at the front, round at the back.
        const double profile = std::pow(std::sin(kPi * std::pow(b, 0.8)), 0.6);
        const double angle = a * kPi;
        return Vec3{halfWidth * profile * std::cos(angle), baseY + rise * profile * std::sin(angle), z0 + length * b};
    };
    auto outward = [&](double, double b, Vec3 p) {
        return Vec3{p.x, p.y - baseY, (b - 0.5) * 0.6};
    };
    AddSurface(mesh, surface, around, along, kGlassRegion, outward, true, true);
}

} // namespace

Mesh MakeShip() {
    Mesh mesh;
    AddFuselage(mesh, 32, 18);
    AddCanopy(mesh, 10, 8);

    for (int side = -1; side <= 1; side += 2) {
        const double sx = side;
        // Wing, swept back, its tip lower than its root.
        Blade wing{{0.28 * sx, -0.06, -0.35}, {0.28 * sx, -0.06, 1.20}, {1.50 * sx, -0.16, 0.70}, {1.50 * sx, -0.16, 1.12},
                   0.05, 0.02, {0, 1, 0}, 6, 5, &kWingRegion};
        AddBlade(mesh, wing);

        // Engine nacelle under the wing: intake lip, body, nozzle with glow.
        const Vec3 nacelle{0.95 * sx, -0.17, 0};
        AddLathe(mesh, nacelle, {{0.00, 0.090}, {0.08, 0.125}, {0.30, 0.135}, {1.10, 0.130}, {1.38, 0.115}, {1.50, 0.120}}, 16,
                 AtlasRect{470, 0, 640, 383}, false);
        AddLathe(mesh, nacelle, {{0.00, 0.090}, {0.12, 0.075}}, 16, kMetalRegion, true);
        AddDisc(mesh, nacelle + Vec3{0, 0, 0.12}, 0.075, 16, kMetalRegion, false, false);
        AddLathe(mesh, nacelle, {{1.50, 0.120}, {1.50, 0.104}, {1.40, 0.082}}, 16, kMetalRegion, true);
        AddDisc(mesh, nacelle + Vec3{0, 0, 1.40}, 0.082, 16, kGlowRegion, true, true);

        // Tail fin, canted outwards.
        const double finRoot = FuselageTopY(1.0) - 0.06;
        Blade fin{{0.15 * sx, finRoot, 0.55}, {0.15 * sx, finRoot, 1.50}, {0.32 * sx, 0.74, 1.15}, {0.32 * sx, 0.74, 1.48},
                  0.035, 0.012, Normalize(Vec3{1.0 * sx, -0.18, 0}), 3, 4, &kPaintRegion};
        AddBlade(mesh, fin);

        // Wing-tip cannon.
        const Vec3 gun{1.50 * sx, -0.16, 0};
        AddLathe(mesh, gun, {{0.10, 0.006}, {0.16, 0.028}, {1.20, 0.028}}, 8, kMetalRegion, false);
        AddDisc(mesh, gun + Vec3{0, 0, 1.20}, 0.028, 8, kMetalRegion, true, false);
    }

    // Main engine: a bell around the tail with a glowing core.
    const Vec3 engine{0, Spline(kStationZ, kStationY, kTailZ), 0};
    AddLathe(mesh, engine, {{1.50, 0.215}, {1.56, 0.20}, {1.82, 0.185}}, 24, kMetalRegion, false);
    AddLathe(mesh, engine, {{1.82, 0.185}, {1.82, 0.16}, {1.62, 0.12}}, 24, kMetalRegion, true);
    AddDisc(mesh, engine + Vec3{0, 0, 1.62}, 0.12, 24, kGlowRegion, true, true);

    if (mesh.TriangleCount() != static_cast<std::size_t>(kShipTriangles)) {
        throw std::runtime_error("the ship has " + std::to_string(mesh.TriangleCount()) + " triangles, not " +
                                 std::to_string(kShipTriangles));
    }
    // A uniform scale about the origin keeps the normals, the winding and the texture mapping.
    for (MeshVertex& v : mesh.vertices) {
        v.position = v.position * kShipScale;
    }
    return mesh;
}

} // namespace pictures
