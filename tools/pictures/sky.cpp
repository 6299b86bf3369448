#include "sky.h"

#include "noise.h"

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {

// Face axes: the major axis, and the directions in which s and t grow.
struct FaceAxes {
    Vec3 major, s, t;
};

const FaceAxes kFaces[6] = {
    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},  // +X
    {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // -X
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},    // +Y
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},  // -Y
    {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},   // +Z
    {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}}, // -Z
};

const Vec3 kGalaxyPole = Normalize(Vec3{0.28, 0.86, -0.42});
const Vec3 kGalaxyCentre = Normalize(Vec3{0.55, 0.05, 0.83} - kGalaxyPole * Dot(Vec3{0.55, 0.05, 0.83}, kGalaxyPole));

constexpr double kTexelAngle = 2.0 / kSkyFaceSize;  // radians per texel at a face centre
constexpr int kCoarseStep = 4;                      // background sampled every 4 texels

// Stars fainter than this, the grain of the band and most stars elsewhere, are points: a spot
// of the star's own width with the light it would spill into a neighbouring 4 x 4 block kept in
// its own block instead. A point then changes one block of the picture, not up to four.
constexpr double kPointLimit = 0.06;
// Points lie where their stars fall, their light shared among the texels around, but at least
// this many texels inside the edges of their block, so that hardly any of it would fall beyond.
// The band's grain then has the size of spots placed finer than a texel.
constexpr double kPointMargin = 1.0;
// Centred on the texel they fall in instead, points are one bright texel each: a finer grain, and
// the sky 0.01 MB smaller after deflate.
constexpr bool kPointsWhereTheyFall = true;
// The points' halos, a few texels wide and far too faint to show one by one, together give the
// band a soft glow; they are added to the background, each spread at least this many texels wide
// (with its light kept), so that they stay as smooth as it is. Without them the band is about a
// level and a half darker, its grain looking finer, and the sky 0.07 MB smaller after deflate.
constexpr bool kPointHalos = true;
constexpr double kPointHaloWidth = 10;
// The halo of brighter stars, in core widths: the glow they show around a saturated core. At
// 3.5 the glows are an eighth narrower and the sky 0.35 MB smaller after deflate.
constexpr double kHaloWidth = 4.0;
// Light below this is taken off every spot, about a step of the stored value over the sky's dark
// floor: the glow ends where it stops showing instead of fading out through levels nobody sees,
// which would only give the blocks around every star something to encode. At 5e-4 the glows
// end two steps up, visibly short of where they fade, and the sky is 0.1 MB smaller.
constexpr double kStarFloor = 2e-4;

// Approximate colour of a star's light for a temperature in kelvin.
Vec3 StarColour(double kelvin) {
    struct Stop {
        double k;
        Vec3 c;
    };
    static const Stop stops[] = {
        {2800, {1.00, 0.56, 0.30}}, {3800, {1.00, 0.74, 0.52}}, {5000, {1.00, 0.88, 0.76}},
        {6000, {1.00, 0.96, 0.92}}, {7500, {0.90, 0.93, 1.00}}, {11000, {0.74, 0.82, 1.00}},
        {25000, {0.62, 0.72, 1.00}},
    };
    if (kelvin <= stops[0].k) {
        return stops[0].c;
    }
    for (std::size_t i = 1; i < std::size(stops); ++i) {
        if (kelvin <= stops[i].k) {
            return Lerp(stops[i - 1].c, stops[i].c, (kelvin - stops[i - 1].k) / (stops[i].k - stops[i - 1].k));
        }
    }
    return stops[std::size(stops) - 1].c;
}

double GalacticLatitudeSine(Vec3 d) { return Dot(d, kGalaxyPole); }

// Adds light to texel (x, y) of a region `width` texels wide, three floats a texel.
void AddLight(std::vector<float>& out, int width, int x, int y, Vec3 light) {
    float* o = &out[(static_cast<std::size_t>(y) * width + x) * 3];
    o[0] += static_cast<float>(light.x);
    o[1] += static_cast<float>(light.y);
    o[2] += static_cast<float>(light.z);
}

} // namespace

Vec3 CubeDirection(int face, double s, double t) {
    const FaceAxes& a = kFaces[face];
    return Normalize(a.major + a.s * (2 * s - 1) + a.t * (2 * t - 1));
}

std::uint8_t EncodeSkyValue(float linear) {
    const double shoulder = 1.0 - std::exp(-std::max(0.0f, linear) * 1.15);
    const double encoded = std::pow(shoulder, 1.0 / 2.2);
    return static_cast<std::uint8_t>(std::clamp(std::floor(encoded * 255.0 + 0.5), 0.0, 255.0));
}

StarSky::StarSky() {
    Random random(20240611);
    auto addStar = [&](Vec3 direction, double brightness) {
        // Temperatures: mostly sun-like and cooler, with a tail of hot blue stars.
        const double pick = random.Uniform();
        const double kelvin = pick < 0.55 ? random.Uniform(3200, 6200)
                            : pick < 0.85 ? random.Uniform(6000, 9000)
                                          : random.Uniform(9000, 24000);
        Star star;
        star.direction = direction;
        star.point = brightness < kPointLimit;
        const Vec3 tint = Lerp(Vec3{1, 1, 1}, StarColour(kelvin), 0.8);
        // Brighter stars look bigger: their core widens and a soft halo appears.
        star.sigma = kTexelAngle * (0.6 + 0.75 * std::sqrt(std::min(brightness, 1.5)));
        star.colour = tint * (brightness * 2.5);
        star.halo = 0.012 + 0.03 * std::min(brightness, 1.0);
        m_stars.push_back(star);
    };
    // Stars all over the sky: brightness falls off steeply, so most are faint and a few hundred
    // stand out.
    for (int i = 0; i < 30000; ++i) {
        const double u = random.Uniform();
        addStar(random.OnSphere(), 0.006 + 1.4 * std::pow(u, 12.0));
    }
    // Many more faint ones crowd the band of the galaxy and give it its grain.
    int placed = 0;
    while (placed < 90000) {
        const Vec3 d = random.OnSphere();
        const double b = GalacticLatitudeSine(d);
        const double density = std::exp(-b * b / (2 * 0.1 * 0.1));
        if (random.Uniform() > density) {
            continue;
        }
        const double u = random.Uniform();
        addStar(d, 0.004 + 0.05 * std::pow(u, 4.0));
        ++placed;
    }
}

Vec3 StarSky::Background(Vec3 d) const {
    const double b = GalacticLatitudeSine(d);
    const double towardsCentre = std::max(0.0, Dot(d, kGalaxyCentre));
    const double warp = Fbm(d * 3.0, 3, 501);
    const Vec3 w = d + Vec3{warp, -warp, warp * 0.5} * 0.06;
    // Star clouds: the unresolved glow of the band, clumpy along its length.
    const double clouds = Saturate(0.5 + 0.75 * Fbm(w * 6.0, 5, 502));
    const double core = std::exp(-b * b / (2 * 0.09 * 0.09));
    const double wide = std::exp(-b * b / (2 * 0.22 * 0.22));
    const double bulge = std::pow(towardsCentre, 6.0);
    double glow = (core * clouds * 0.9 + wide * 0.16) * (0.55 + 1.6 * bulge);
    // Dust lanes darken the middle of the band.
    const double laneOffset = 0.02 * Fbm(w * 4.0, 3, 505);
    const double lane = std::exp(-(b - laneOffset) * (b - laneOffset) / (2 * 0.03 * 0.03));
    const double dust = Saturate(lane * (0.5 + 0.8 * SmoothStep(0.3, 0.8, RidgedFbm(w * 5.0, 4, 503))));
    glow *= 1.0 - 0.8 * dust;
    const Vec3 bandColour = Lerp(Vec3{0.75, 0.82, 1.0}, Vec3{1.0, 0.86, 0.66}, Saturate(bulge * 1.5 + core * 0.3));
    Vec3 colour = bandColour * (glow * 0.05);

    // Two nebulae: a red emission cloud with a teal rim, and a pale blue reflection cloud.
    struct Nebula {
        Vec3 centre;
        double radius;
        Vec3 inner, outer;
        double strength;
        std::uint32_t seed;
    };
    static const Nebula nebulae[] = {
        {Normalize(Vec3{0.62, 0.18, 0.76}), 0.26, {0.95, 0.25, 0.35}, {0.20, 0.55, 0.70}, 0.07, 610},
        {Normalize(Vec3{-0.70, -0.22, 0.68}), 0.20, {0.40, 0.58, 1.0}, {0.55, 0.32, 0.85}, 0.045, 620},
    };
    for (const Nebula& n : nebulae) {
        const double angle = std::acos(Clamp(Dot(d, n.centre), -1, 1));
        if (angle > n.radius * 3.5) {
            continue;
        }
        const Vec3 p = w * 9.0;
        const double shape = Fbm(p * 0.5 + Vec3{static_cast<double>(n.seed), 0, 0}, 4, n.seed);
        const double falloff = std::exp(-std::pow(angle / (n.radius * (1.0 + 0.45 * shape)), 2.0));
        const double filaments = std::pow(RidgedFbm(p, 5, n.seed + 1), 2.0);
        const double density = falloff * (0.25 + 1.4 * filaments) * Saturate(0.5 + shape);
        const double rim = Saturate(angle / n.radius - 0.4);
        colour = colour + Lerp(n.inner, n.outer, rim) * (density * n.strength);
    }
    // The faint floor of the sky: never pure black.
    colour = colour + Vec3{0.0008, 0.0009, 0.0014} * (1.0 + 0.3 * Fbm(d * 4.0, 2, 504));
    return colour;
}

void StarSky::RenderRegion(int face, int x0, int y0, int width, int height, std::vector<float>& out) const {
    out.assign(static_cast<std::size_t>(width) * height * 3, 0.0f);
    const int n = kSkyFaceSize;

    // Background on a coarse grid whose outer points lie exactly on the face edges, so that
    // neighbouring faces interpolate between the same directions along their shared edge.
    const int cx0 = x0 / kCoarseStep, cx1 = (x0 + width + kCoarseStep - 1) / kCoarseStep + 1;
    const int cy0 = y0 / kCoarseStep, cy1 = (y0 + height + kCoarseStep - 1) / kCoarseStep + 1;
    const int cw = cx1 - cx0 + 1, ch = cy1 - cy0 + 1;
    std::vector<Vec3> coarse(static_cast<std::size_t>(cw) * ch);
    const int coarseMax = n / kCoarseStep;
    for (int j = 0; j < ch; ++j) {
        for (int i = 0; i < cw; ++i) {
            const int gx = std::min(coarseMax, cx0 + i), gy = std::min(coarseMax, cy0 + j);
            coarse[static_cast<std::size_t>(j) * cw + i] =
                Background(CubeDirection(face, static_cast<double>(gx) / coarseMax, static_cast<double>(gy) / coarseMax));
        }
    }
    if (kPointHalos) {
        AddPointHalos(face, cx0, cy0, cw, ch, coarse);
    }
    for (int y = 0; y < height; ++y) {
        const double gy = (y0 + y + 0.5) / kCoarseStep - cy0;
        const int j = static_cast<int>(gy);
        const double fy = gy - j;
        for (int x = 0; x < width; ++x) {
            const double gx = (x0 + x + 0.5) / kCoarseStep - cx0;
            const int i = static_cast<int>(gx);
            const double fx = gx - i;
            const Vec3 a = Lerp(coarse[static_cast<std::size_t>(j) * cw + i], coarse[static_cast<std::size_t>(j) * cw + i + 1], fx);
            const Vec3 b = Lerp(coarse[static_cast<std::size_t>(j + 1) * cw + i], coarse[static_cast<std::size_t>(j + 1) * cw + i + 1], fx);
            const Vec3 c = Lerp(a, b, fy);
            float* o = &out[(static_cast<std::size_t>(y) * width + x) * 3];
            o[0] = static_cast<float>(c.x);
            o[1] = static_cast<float>(c.y);
            o[2] = static_cast<float>(c.z);
        }
    }

    const FaceAxes& axes = kFaces[face];
    for (const Star& star : m_stars) {
        // Where the star falls on the face's plane, in [-1, 1] on the face itself; stars just
        // beyond its edges still reach into it.
        const double along = Dot(star.direction, axes.major);
        if (along < 0.45) {
            continue;
        }
        const double sc = Dot(star.direction, axes.s) / along;
        const double tc = Dot(star.direction, axes.t) / along;
        if (star.point) {
            RenderPointStar(star, face, sc, tc, x0, y0, width, height, out);
        } else {
            RenderSpotStar(star, face, sc, tc, x0, y0, width, height, out);
        }
    }
}

// On the background's coarse grid, whose points along a face's edges are the directions the
// neighbouring face uses too, so the glow meets across the edges as the background does.
void StarSky::AddPointHalos(int face, int cx0, int cy0, int cw, int ch, std::vector<Vec3>& coarse) const {
    const int n = kSkyFaceSize;
    const int coarseMax = n / kCoarseStep;
    const FaceAxes& axes = kFaces[face];
    for (const Star& star : m_stars) {
        if (!star.point) {
            continue;
        }
        const double along = Dot(star.direction, axes.major);
        if (along < 0.45) {
            continue;
        }
        const double sc = Dot(star.direction, axes.s) / along;
        const double tc = Dot(star.direction, axes.t) / along;
        const double texelAngle = kTexelAngle / (1 + sc * sc + tc * tc);
        const double ownSigma = kHaloWidth * star.sigma;
        const double haloSigma = std::max(ownSigma, kPointHaloWidth * texelAngle);
        const double strength = star.halo * (ownSigma / haloSigma) * (ownSigma / haloSigma);
        // Out to three widths of the halo, in points of the coarse grid.
        const double reach = 3 * haloSigma / texelAngle / kCoarseStep + 1;
        const double gx = (sc + 1) * 0.5 * coarseMax, gy = (tc + 1) * 0.5 * coarseMax;
        const int i0 = std::max(0, static_cast<int>(std::floor(gx - reach)) - cx0);
        const int i1 = std::min(cw - 1, static_cast<int>(std::ceil(gx + reach)) - cx0);
        const int j0 = std::max(0, static_cast<int>(std::floor(gy - reach)) - cy0);
        const int j1 = std::min(ch - 1, static_cast<int>(std::ceil(gy + reach)) - cy0);
        const double inv2Halo = 1.0 / (2 * haloSigma * haloSigma);
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                const int px = std::min(coarseMax, cx0 + i), py = std::min(coarseMax, cy0 + j);
                const Vec3 diff = CubeDirection(face, static_cast<double>(px) / coarseMax, static_cast<double>(py) / coarseMax) - star.direction;
                coarse[static_cast<std::size_t>(j) * cw + i] =
                    coarse[static_cast<std::size_t>(j) * cw + i] + star.colour * (strength * std::exp(-Dot(diff, diff) * inv2Halo));
            }
        }
    }
}

void StarSky::RenderPointStar(const Star& star, int face, double sc, double tc, int x0, int y0, int width, int height,
                              std::vector<float>& out) const {
    const int n = kSkyFaceSize;
    const int cx = static_cast<int>(std::floor((sc + 1) * 0.5 * n));
    const int cy = static_cast<int>(std::floor((tc + 1) * 0.5 * n));
    if (cx < x0 - 2 || cx >= x0 + width + 2 || cy < y0 - 2 || cy >= y0 + height + 2) {
        return;
    }
    // The spot reaches two texels out at most: faint stars are about a texel wide.
    Vec3 centre = CubeDirection(face, (cx + 0.5) / n, (cy + 0.5) / n);
    if (kPointsWhereTheyFall) {
        const double px = std::clamp((sc + 1) * 0.5 * n, (cx & ~3) + kPointMargin, (cx & ~3) + 4 - kPointMargin);
        const double py = std::clamp((tc + 1) * 0.5 * n, (cy & ~3) + kPointMargin, (cy & ~3) + 4 - kPointMargin);
        centre = CubeDirection(face, px / n, py / n);
    }
    const double peak = std::max(star.colour.x, std::max(star.colour.y, star.colour.z));
    const double inv2Core = 1.0 / (2 * star.sigma * star.sigma);
    // The texels of the point's block, counted from the face's first (floor division).
    const int blockX = cx & ~3, blockY = cy & ~3;
    double weights[5][5] = {};
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const Vec3 d = CubeDirection(face, (cx + dx + 0.5) / n, (cy + dy + 0.5) / n);
            const Vec3 diff = d - centre;
            const double k = std::exp(-Dot(diff, diff) * inv2Core) - kStarFloor / peak;
            if (k <= 0) {
                continue;
            }
            const bool sameBlock = ((cx + dx) & ~3) == blockX && ((cy + dy) & ~3) == blockY;
            if (sameBlock || kPointsWhereTheyFall) {
                weights[std::clamp(cy + dy, blockY, blockY + 3) - cy + 2][std::clamp(cx + dx, blockX, blockX + 3) - cx + 2] += k;
            } else {
                weights[2][2] += k;
            }
        }
    }
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const int x = cx + dx, y = cy + dy;
            const double k = weights[dy + 2][dx + 2];
            if (k > 0 && x >= x0 && x < x0 + width && y >= y0 && y < y0 + height) {
                AddLight(out, width, x - x0, y - y0, star.colour * k);
            }
        }
    }
}

// Splatted as a round spot measured by angle on the sphere (not in face texels), so it stays
// round near face corners and continues across edges.
void StarSky::RenderSpotStar(const Star& star, int face, double sc, double tc, int x0, int y0, int width, int height,
                             std::vector<float>& out) const {
    const int n = kSkyFaceSize;
    const double px = (sc + 1) * 0.5 * n - 0.5;
    const double py = (tc + 1) * 0.5 * n - 0.5;
    // Texels shrink in angle away from the face centre; widen the splat window to match.
    const double texelAngle = kTexelAngle / (1 + sc * sc + tc * tc);
    // Reach out to where the spot (core or halo) falls below a level nobody can see.
    const double peak = std::max(star.colour.x, std::max(star.colour.y, star.colour.z));
    const double coreReach = std::sqrt(2 * std::log(std::max(1.0, peak / kStarFloor)));
    const double haloReach = kHaloWidth * std::sqrt(2 * std::log(std::max(1.0, peak * star.halo / kStarFloor)));
    const double reach = star.sigma * std::max(coreReach, haloReach) / texelAngle + 1;
    const int rx0 = std::max(x0, static_cast<int>(std::floor(px - reach)));
    const int rx1 = std::min(x0 + width - 1, static_cast<int>(std::ceil(px + reach)));
    const int ry0 = std::max(y0, static_cast<int>(std::floor(py - reach)));
    const int ry1 = std::min(y0 + height - 1, static_cast<int>(std::ceil(py + reach)));
    if (rx0 > rx1 || ry0 > ry1) {
        return;
    }
    const double inv2Core = 1.0 / (2 * star.sigma * star.sigma);
    const double inv2Halo = inv2Core / (kHaloWidth * kHaloWidth);
    const double floor = kStarFloor / peak;
    for (int y = ry0; y <= ry1; ++y) {
        for (int x = rx0; x <= rx1; ++x) {
            const Vec3 d = CubeDirection(face, (x + 0.5) / n, (y + 0.5) / n);
            const Vec3 diff = d - star.direction;
            const double chord2 = Dot(diff, diff);
            const double k = std::max(0.0, std::exp(-chord2 * inv2Core) + star.halo * std::exp(-chord2 * inv2Halo) - floor);
            AddLight(out, width, x - x0, y - y0, star.colour * k);
        }
    }
}

} // namespace pictures
