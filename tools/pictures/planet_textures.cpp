#include "planet_textures.h"

#include "noise.h"
#include "parallel.h"
#include "sphere_model.h"

#include <cmath>
#include <vector>

namespace pictures {

namespace {

struct Surface {
    std::vector<Vec3> albedo;
    std::vector<double> height;
};

// Direction of the texel centre (x, y), y counted from the top (north) row.
Vec3 TexelDirection(int x, int y, int size) {
    return SphereDirection((x + 0.5) / size, 1.0 - (y + 0.5) / size);
}

double Latitude(Vec3 d) { return std::asin(Clamp(d.y, -1, 1)); }

// Distance in radians from d to the great-circle arc from a to b.
double DistanceToArc(Vec3 d, Vec3 a, Vec3 b) {
    const Vec3 n = Normalize(Cross(a, b));
    const double off = std::asin(Clamp(Dot(d, n), -1, 1));
    const Vec3 projected = Normalize(d - n * Dot(d, n));
    // Inside the arc when the projection lies between a and b.
    const double ab = std::acos(Clamp(Dot(a, b), -1, 1));
    const double ap = std::acos(Clamp(Dot(a, projected), -1, 1));
    const double pb = std::acos(Clamp(Dot(projected, b), -1, 1));
    if (ap + pb <= ab + 1e-9) {
        return std::fabs(off);
    }
    return std::min(std::acos(Clamp(Dot(d, a), -1, 1)), std::acos(Clamp(Dot(d, b), -1, 1)));
}

// Turns albedo and height into the final picture: relief shading from a low sun in the
// north-west adds depth to craters and canyons without fighting the demo's own lighting.
Image Shade(const Surface& s, int size, double reliefStrength) {
    Image image(size, size);
    ParallelFor(static_cast<std::size_t>(size), [&](std::size_t row) {
        const int y = static_cast<int>(row);
        const double latitude = (0.5 - (y + 0.5) / size) * kPi;
        const double dxMetric = std::max(1e-4, std::cos(latitude)) * 2 * kPi / size;
        const double dyMetric = kPi / size;
        for (int x = 0; x < size; ++x) {
            const int xl = (x + size - 1) % size, xr = (x + 1) % size;
            const int yu = std::max(0, y - 1), yd = std::min(size - 1, y + 1);
            const double east = (s.height[static_cast<std::size_t>(y) * size + xr] - s.height[static_cast<std::size_t>(y) * size + xl]) / (2 * dxMetric);
            const double north = (s.height[static_cast<std::size_t>(yu) * size + x] - s.height[static_cast<std::size_t>(yd) * size + x]) / ((yd - yu) * dyMetric);
            // Slope towards the north-west light makes the texel brighter.
            const double slope = (east - north) * 0.7071;
            // Rows near the poles converge to a point on the sphere: fade the relief there so the
            // pole does not show the picture's rows as a star of streaks.
            const double fade = SmoothStep(0.0, 0.25, std::cos(latitude));
            const double shade = Clamp(1.0 + reliefStrength * fade * slope, 0.55, 1.45);
            const Vec3 c = s.albedo[static_cast<std::size_t>(y) * size + x] * shade;
            image.Set(x, y, c.x, c.y, c.z);
        }
    });
    return image;
}

} // namespace

Image MakeMarsTexture() {
    const int size = kPlanetTextureSize;
    Surface s;
    s.albedo.resize(static_cast<std::size_t>(size) * size);
    s.height.resize(s.albedo.size());

    const CraterField large{5.0, 0.18, 0.48, 0.30, 11};
    const CraterField medium{14.0, 0.12, 0.42, 0.22, 12};
    const CraterField small{38.0, 0.10, 0.40, 0.18, 13};
    const Vec3 volcanoes[3] = {SphereDirection(0.44, 0.56), SphereDirection(0.475, 0.535), SphereDirection(0.505, 0.51)};
    const Vec3 canyonStart = SphereDirection(0.56, 0.455);
    const Vec3 canyonEnd = SphereDirection(0.74, 0.47);
    const Vec3 volcano = SphereDirection(0.36, 0.62);
    const Vec3 basin = SphereDirection(0.18, 0.28);

    ParallelFor(static_cast<std::size_t>(size), [&](std::size_t row) {
        const int y = static_cast<int>(row);
        for (int x = 0; x < size; ++x) {
            const Vec3 d = TexelDirection(x, y, size);
            const double lat = Latitude(d);
            const double continental = Fbm(d * 1.5, 5, 21);
            const double warp = Fbm(d * 3.0 + Vec3{4.1, 2.2, 7.3}, 3, 22);
            const double darkness = Fbm(d * 2.1 + Vec3{warp * 0.35, -warp * 0.2, warp * 0.3}, 6, 23) +
                                    0.35 * continental - 0.18 * std::sin(lat) - 0.05;
            const double dark = SmoothStep(0.0, 0.3, darkness);
            const double fine = Fbm(d * 16.0, 5, 24);
            const double streaks = Fbm(Vec3{d.x * 6, d.y * 26, d.z * 6}, 3, 25);

            Vec3 colour = Lerp(Vec3{0.84, 0.55, 0.33}, Vec3{0.70, 0.36, 0.20}, Saturate(0.5 + 0.7 * continental));
            colour = Lerp(colour, Vec3{0.80, 0.62, 0.44}, Saturate(streaks * 0.6) * 0.35);  // pale dust
            colour = Lerp(colour, Vec3{0.33, 0.20, 0.14}, dark * 0.85);

            double rimL = 0, rimM = 0, rimS = 0;
            double height = 0.03 * continental;
            height += CraterHeight(large, d, &rimL) * 0.05;
            height += CraterHeight(medium, d, &rimM) * 0.016;
            height += CraterHeight(small, d, &rimS) * 0.005;

            // A long canyon system south of the equator, with ragged walls.
            const double canyonDistance = DistanceToArc(d, canyonStart, canyonEnd);
            const double canyonWidth = 0.03 * (1.0 + 0.7 * Fbm(d * 11.0, 4, 26));
            const double canyon = 1.0 - SmoothStep(canyonWidth * 0.75, canyonWidth, canyonDistance);
            const double chasms = 1.0 - SmoothStep(0.004, 0.009, std::fabs(canyonDistance - canyonWidth * 1.6 - 0.01 * Fbm(d * 20.0, 2, 29)));
            const double nearCanyon = 1.0 - SmoothStep(canyonWidth, canyonWidth * 3.0, canyonDistance);
            height -= canyon * 0.012 + chasms * nearCanyon * 0.004;
            colour = Lerp(colour, Vec3{0.42, 0.22, 0.14}, canyon * 0.8 + chasms * nearCanyon * 0.5);

            // A great shield volcano with a caldera.
            double shield = 0, caldera = 0;
            for (int v = -1; v < 3; ++v) {
                const Vec3 centre = v < 0 ? volcano : volcanoes[v];
                const double radius = v < 0 ? 0.10 : 0.05;
                const double distance = std::acos(Clamp(Dot(d, centre), -1, 1));
                shield = std::max(shield, std::exp(-std::pow(distance / radius, 2)));
                caldera = std::max(caldera, 1.0 - SmoothStep(radius * 0.12, radius * 0.2, distance));
            }
            height += shield * 0.05 - caldera * 0.03;
            colour = Lerp(colour, Vec3{0.80, 0.52, 0.34}, shield * 0.6);
            colour = Lerp(colour, Vec3{0.45, 0.26, 0.17}, caldera * 0.6);

            // An old impact basin: a smooth, bright floor.
            const double basinDistance = std::acos(Clamp(Dot(d, basin), -1, 1));
            const double basinFloor = 1.0 - SmoothStep(0.22, 0.30, basinDistance + 0.03 * warp);
            colour = Lerp(colour, Vec3{0.86, 0.60, 0.40}, basinFloor * 0.55);
            height -= basinFloor * 0.02;

            colour = colour * (1.0 + 0.10 * fine);
            // Fresh crater rims catch bright dust; floors collect darker material.
            const double rim = std::max(rimL, std::max(rimM * 0.8, rimS * 0.6));
            colour = Lerp(colour, colour * 1.18, rim * 0.6);

            // Polar caps with spiral troughs of exposed ground.
            const double capEdgeNorth = 1.34 + 0.05 * Fbm(d * 7.0, 4, 27);
            const double capEdgeSouth = -1.40 - 0.04 * Fbm(d * 7.0, 4, 28);
            double ice = SmoothStep(capEdgeNorth - 0.02, capEdgeNorth + 0.03, lat) +
                         SmoothStep(-capEdgeSouth - 0.02, -capEdgeSouth + 0.03, -lat);
            const double angle = std::atan2(d.z, d.x);
            const double spiral = std::sin(angle * 3.0 + (kPi / 2 - std::fabs(lat)) * 38.0 + 2.0 * warp);
            const double trough = SmoothStep(0.72, 0.95, spiral) * SmoothStep(0.08, 0.2, kPi / 2 - std::fabs(lat));
            ice *= 1.0 - 0.3 * trough;
            // Frost fringe: thin ice reaching beyond the cap.
            const double frost = SmoothStep(capEdgeNorth - 0.12, capEdgeNorth, lat) + SmoothStep(-capEdgeSouth - 0.10, -capEdgeSouth, -lat);
            colour = Lerp(colour, Vec3{0.86, 0.80, 0.74}, Saturate(frost) * 0.25);
            colour = Lerp(colour, Vec3{0.95, 0.94, 0.92} * (1.0 + 0.04 * fine), Saturate(ice));
            height = Mix(height, 0.004 * Fbm(d * 9.0, 3, 30), Saturate(ice) * 0.7);

            const std::size_t i = static_cast<std::size_t>(y) * size + x;
            s.albedo[i] = colour;
            s.height[i] = height;
        }
    });
    return Shade(s, size, 1.8);
}

Image MakeMoonTexture() {
    const int size = kPlanetTextureSize;
    Surface s;
    s.albedo.resize(static_cast<std::size_t>(size) * size);
    s.height.resize(s.albedo.size());

    const CraterField large{4.0, 0.15, 0.40, 0.35, 31};
    const CraterField medium{12.0, 0.10, 0.35, 0.35, 32};
    const Vec3 plain = Normalize(SphereDirection(0.30, 0.45));

    ParallelFor(static_cast<std::size_t>(size), [&](std::size_t row) {
        const int y = static_cast<int>(row);
        for (int x = 0; x < size; ++x) {
            const Vec3 d = TexelDirection(x, y, size);
            const double regions = Fbm(d * 1.7, 5, 41);
            const double fine = Fbm(d * 18.0, 4, 42);
            Vec3 colour = Lerp(Vec3{0.80, 0.84, 0.88}, Vec3{0.90, 0.92, 0.95}, Saturate(0.5 + regions));
            // Tan, tholin-stained terrain in patches.
            const double tan = SmoothStep(0.15, 0.55, Fbm(d * 2.3 + Vec3{3, 1, 2}, 5, 43));
            colour = Lerp(colour, Vec3{0.70, 0.58, 0.48}, tan * 0.65);

            // A young, smooth plain of bright nitrogen ice.
            const double plainDistance = std::acos(Clamp(Dot(d, plain), -1, 1)) + 0.12 * Fbm(d * 4.0, 3, 44);
            const double smooth = 1.0 - SmoothStep(0.38, 0.48, plainDistance);
            colour = Lerp(colour, Vec3{0.95, 0.96, 0.98}, smooth * 0.85);

            // Cracks: two families of thin reddish-brown lines, fewer on the plain.
            const double crackA = SmoothStep(0.86, 0.97, RidgedFbm(d * 2.6, 4, 45, 0.45));
            const double crackB = SmoothStep(0.90, 0.985, RidgedFbm(d * 6.5 + Vec3{1, 7, 3}, 3, 46, 0.5));
            const double cracks = Saturate(crackA * 0.8 + crackB * 0.55) * (1.0 - 0.7 * smooth);
            colour = Lerp(colour, Vec3{0.55, 0.40, 0.34}, cracks * 0.7);

            double rimL = 0, rimM = 0;
            double height = 0.01 * regions - 0.002 * cracks;
            height += CraterHeight(large, d, &rimL) * 0.04 * (1.0 - smooth);
            height += CraterHeight(medium, d, &rimM) * 0.015 * (1.0 - smooth);
            colour = Lerp(colour, Vec3{0.97, 0.98, 1.0}, std::max(rimL, rimM * 0.7) * 0.5 * (1.0 - smooth));
            colour = colour * (1.0 + 0.05 * fine);

            const std::size_t i = static_cast<std::size_t>(y) * size + x;
            s.albedo[i] = colour;
            s.height[i] = height;
        }
    });
    return Shade(s, size, 2.0);
}

Image PairRows(const Image& picture) {
    Image out = picture;
    for (int y = 0; y + 1 < picture.height; y += 2) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* a = picture.At(x, y);
            const std::uint8_t* b = picture.At(x, y + 1);
            std::uint8_t* top = out.At(x, y);
            std::uint8_t* bottom = out.At(x, y + 1);
            for (int c = 0; c < 4; ++c) {
                top[c] = bottom[c] = static_cast<std::uint8_t>((a[c] + b[c] + 1) / 2);
            }
        }
    }
    return out;
}

Image ShareColumnsTowardsPoles(const Image& picture) {
    Image out = picture;
    for (int y = 0; y < picture.height; ++y) {
        // The row's latitude, taken at the middle of its pair so that both rows of a pair share
        // the same columns and stay equal.
        const double latitude = (0.5 - ((y & ~1) + 1.0) / picture.height) * kPi;
        const double across = std::cos(latitude);
        int share = 1;
        while (2 * share * across < 1 && picture.width % (2 * share) == 0) {
            share *= 2;
        }
        if (share == 1) {
            continue;
        }
        for (int x = 0; x + share <= picture.width; x += share) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int k = 0; k < share; ++k) {
                    sum += picture.At(x + k, y)[c];
                }
                for (int k = 0; k < share; ++k) {
                    out.At(x + k, y)[c] = static_cast<std::uint8_t>((sum + share / 2) / share);
                }
            }
        }
    }
    return out;
}

Image RenderGlobe(const Image& texture, int size, Vec3 towardsLight) {
    Image image(size, size);
    const Vec3 light = Normalize(towardsLight);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Orthographic view from -z: screen x is world x, screen up is world y.
            const double sx = (x + 0.5) / size * 2.2 - 1.1;
            const double sy = 1.1 - (y + 0.5) / size * 2.2;
            const double r2 = sx * sx + sy * sy;
            if (r2 >= 1.0) {
                image.Set(x, y, 0.02, 0.02, 0.03);
                continue;
            }
            const Vec3 n{sx, sy, -std::sqrt(1.0 - r2)};
            const double lat = std::asin(n.y);
            double lon = std::atan2(n.z, n.x);
            if (lon < 0) {
                lon += 2 * kPi;
            }
            const double u = lon / (2 * kPi);
            const double v = lat / kPi + 0.5;
            const int tx = std::min(texture.width - 1, static_cast<int>(u * texture.width));
            const int ty = std::min(texture.height - 1, static_cast<int>((1.0 - v) * texture.height));
            const std::uint8_t* t = texture.At(tx, ty);
            const double lambert = std::max(0.0, Dot(n, light));
            const double lit = std::min(1.0, 0.3 + lambert);
            image.Set(x, y, t[0] / 255.0 * lit, t[1] / 255.0 * lit, t[2] / 255.0 * lit);
        }
    }
    return image;
}

} // namespace pictures
