#include "planet_textures.h"

#include "noise.h"
#include "parallel.h"
#include "sphere_model.h"
#include "sky_cube.h"
#include "texture_levels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace pictures {

namespace {

struct Surface {
    std::vector<Vec3> albedo;
    std::vector<double> height;
};

// Direction of the texel centre (x, y), y counted from the top (north) row.
Vec3 TexelDirection(int x, int y, int size) {
    // The half puts the sample in the texel centre, and v is flipped: with size 4, row 0 gives v =
    // 1 - 0.125 = 0.875.
    return SphereDirection((x + 0.5) / size, 1.0 - (y + 0.5) / size);
}

// The clamp guards asin, which returns NaN once rounding takes y past 1.
double Latitude(Vec3 d) { return std::asin(Clamp(d.y, -1, 1)); }

// Distance in radians from d to the great-circle arc from a to b.
double DistanceToArc(Vec3 d, Vec3 a, Vec3 b) {
    // n is the normal of the arc's plane, so a and b must be neither equal nor opposite.
    const Vec3 n = Normalize(Cross(a, b));
    const double off = std::asin(Clamp(Dot(d, n), -1, 1));
    const Vec3 projected = Normalize(d - n * Dot(d, n));
    // Inside the arc when the projection lies between a and b.
    const double ab = std::acos(Clamp(Dot(a, b), -1, 1));
    const double ap = std::acos(Clamp(Dot(a, projected), -1, 1));
    const double pb = std::acos(Clamp(Dot(projected, b), -1, 1));
    // Between the ends the two angles add up to ab; outside they exceed it. The 1e-9 absorbs
    // rounding.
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
        // A texel's width on the sphere shrinks with the cosine of the latitude; the floor of 1e-4
        // avoids a division by nearly zero at the poles.
        const double dxMetric = std::max(1e-4, std::cos(latitude)) * 2 * kPi / size;
        const double dyMetric = kPi / size;
        for (int x = 0; x < size; ++x) {
            // Columns wrap round, since the picture closes on itself in longitude. Rows stop at
            // the edge, where yd - yu is 1 instead of 2 and the difference becomes one-sided.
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
    // v = 0.5 is the equator and the full range spans 180 degrees, so v = 0.455 starts the canyon
    // about 8 degrees south.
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
            // Shifts the sample point of the darkness noise below, which bends the outlines of the
            // dark regions.
            const double warp = Fbm(d * 3.0 + Vec3{4.1, 2.2, 7.3}, 3, 22);
            const double darkness = Fbm(d * 2.1 + Vec3{warp * 0.35, -warp * 0.2, warp * 0.3}, 6, 23) +
                                    0.35 * continental - 0.18 * std::sin(lat) - 0.05;
            const double dark = SmoothStep(0.0, 0.3, darkness);
            const double fine = Fbm(d * 16.0, 5, 24);
            // The frequency is higher along y, the polar axis, so the streaks run along the
            // parallels.
            const double streaks = Fbm(Vec3{d.x * 6, d.y * 26, d.z * 6}, 3, 25);

            Vec3 colour = Lerp(Vec3{0.84, 0.55, 0.33}, Vec3{0.70, 0.36, 0.20}, Saturate(0.5 + 0.7 * continental));
            colour = Lerp(colour, Vec3{0.80, 0.62, 0.44}, Saturate(streaks * 0.6) * 0.35);  // pale dust
            colour = Lerp(colour, Vec3{0.33, 0.20, 0.14}, dark * 0.85);

            double rimL = 0, rimM = 0, rimS = 0;
            double height = 0.03 * continental;
            // CraterHeight answers in cells, so the factor falls with the cell size: large cells
            // are 1 / 5 = 0.2 units wide and count 0.05, small ones 1 / 38 = 0.026 and count
            // 0.005.
            height += CraterHeight(large, d, &rimL) * 0.05;
            height += CraterHeight(medium, d, &rimM) * 0.016;
            height += CraterHeight(small, d, &rimS) * 0.005;

            // A long canyon system south of the equator, with ragged walls.
            const double canyonDistance = DistanceToArc(d, canyonStart, canyonEnd);
            const double canyonWidth = 0.03 * (1.0 + 0.7 * Fbm(d * 11.0, 4, 26));
            const double canyon = 1.0 - SmoothStep(canyonWidth * 0.75, canyonWidth, canyonDistance);
            // A thin line beside the canyon, about 1.6 widths from its axis: 0.048 radians where
            // the width is 0.03.
            const double chasms = 1.0 - SmoothStep(0.004, 0.009, std::fabs(canyonDistance - canyonWidth * 1.6 - 0.01 * Fbm(d * 20.0, 2, 29)));
            const double nearCanyon = 1.0 - SmoothStep(canyonWidth, canyonWidth * 3.0, canyonDistance);
            height -= canyon * 0.012 + chasms * nearCanyon * 0.004;
            colour = Lerp(colour, Vec3{0.42, 0.22, 0.14}, canyon * 0.8 + chasms * nearCanyon * 0.5);

            // A great shield volcano with a caldera.
            double shield = 0, caldera = 0;
            // Index -1 stands for the big volcano, with twice the radius of the three in the
            // array. Taking the maximum keeps overlapping cones from piling up.
            for (int v = -1; v < 3; ++v) {
                const Vec3 centre = v < 0 ? volcano : volcanoes[v];
                const double radius = v < 0 ? 0.10 : 0.05;
                const double distance = std::acos(Clamp(Dot(d, centre), -1, 1));
                shield = std::max(shield, std::exp(-std::pow(distance / radius, 2)));
                caldera = std::max(caldera, 1.0 - SmoothStep(radius * 0.12, radius * 0.2, distance));
            }
            // At the centre 0.05 - 0.03 leaves 0.02, lower than the flank around it, so the summit
            // is a pit.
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
            // The whole number 3 matters: atan2 jumps by 2 pi, which becomes 6 pi here and leaves
            // the sine unbroken.
            const double spiral = std::sin(angle * 3.0 + (kPi / 2 - std::fabs(lat)) * 38.0 + 2.0 * warp);
            const double trough = SmoothStep(0.72, 0.95, spiral) * SmoothStep(0.08, 0.2, kPi / 2 - std::fabs(lat));
            ice *= 1.0 - 0.3 * trough;
            // Frost fringe: thin ice reaching beyond the cap.
            const double frost = SmoothStep(capEdgeNorth - 0.12, capEdgeNorth, lat) + SmoothStep(-capEdgeSouth - 0.10, -capEdgeSouth, -lat);
            // Frost goes on before the ice, so the full cap covers it.
            colour = Lerp(colour, Vec3{0.86, 0.80, 0.74}, Saturate(frost) * 0.25);
            colour = Lerp(colour, Vec3{0.95, 0.94, 0.92} * (1.0 + 0.04 * fine), Saturate(ice));
            height = Mix(height, 0.004 * Fbm(d * 9.0, 3, 30), Saturate(ice) * 0.7);

            const std::size_t i = static_cast<std::size_t>(y) * size + x;
            s.albedo[i] = colour;
            s.height[i] = height;
        }
    });
    // ParallelFor has joined its threads by now, so each row is complete before Shade reads across
    // rows.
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
            // The last factor leaves 30 percent of the crack strength in the middle of the plain.
            const double cracks = Saturate(crackA * 0.8 + crackB * 0.55) * (1.0 - 0.7 * smooth);
            colour = Lerp(colour, Vec3{0.55, 0.40, 0.34}, cracks * 0.7);

            double rimL = 0, rimM = 0;
            double height = 0.01 * regions - 0.002 * cracks;
            // Craters fade out towards the plain, in height here and in rim colour below.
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

namespace {

// Pixels per scene unit at unit distance on a display 1080 pixels high: the projection's vertical
// field of view is a quarter turn's half (45 degrees).
const double kPixelsPerUnitAt1080 = 540.0 / std::tan(kPi / 8);

// Below the computed level by this much a level still counts as sampled: the sphere is drawn as
// flat facets, and GPUs estimate the level of detail in their own ways.
constexpr double kLevelMargin = 0.1;

// Latitude of the middle of rows [y, y + rows) of a picture `height` rows high.
double BandLatitude(int y, int rows, int height) { return (0.5 - (y + rows * 0.5) / height) * kPi; }

// The finest level the sampler takes of any row in [y, y + rows), as a whole number of levels
// (0 where it takes the picture itself, or finer).
int SampledLevel(const SeenSize& seen, int y, int rows, int width, int height) {
    double finest = std::numeric_limits<double>::infinity();
    for (int row = y; row < y + rows; ++row) {
        finest = std::min(finest, FinestSampledLevel(seen, BandLatitude(row, 1, height), width, height));
    }
    return static_cast<int>(std::clamp(std::floor(finest - kLevelMargin), 0.0, 30.0));
}

// The run of texels of rows [y, y + rows) that together span less than one texel at the equator,
// at least `run`: a power of two that divides the width.
int PoleRun(int y, int rows, int width, int height, int run) {
    const double across = std::cos(BandLatitude(y, rows, height));
    while (2 * run * across < 1 && 2 * run <= width && width % (2 * run) == 0) {
        run *= 2;
    }
    return run;
}

// The longest pole run of the pairs of rows [y, y + rows): that of the pair nearest the pole.
int LongestPoleRun(int y, int rows, int width, int height) {
    const int polar = y < height - (y + rows) ? y : y + rows - 2;
    return PoleRun(polar, 2, width, height, 1);
}

} // namespace

// The planet: radius 30 times the sphere model's 0.5, its centre at (-2, -4, 100) once it has
// risen (the scripted height less the rise's last 4 units) and the camera at the origin until
// 44 s. After that the ships' view, 3 units further back, swings it out past the frame's right
// edge, 36.4 degrees off the axis of a 16:9 frame, where the projection stretches it: taken at
// its nearest distance with the edge's stretch, which errs on the safe side.
SeenSize MarsSeenSize() {
    const double distance = std::sqrt(2.0 * 2.0 + 4.0 * 4.0 + 100.0 * 100.0);
    const double edge = std::atan(std::tan(kPi / 8) * 16.0 / 9.0);
    return {15.0, distance, std::asin(4.0 / distance), kPixelsPerUnitAt1080 / std::cos(edge), 1.0 / std::cos(edge)};
}

// The moon: a quarter of the planet's size, 30 units from the planet's centre on a circle the
// planet's turn carries round, so that once every 18 s it passes in front, nearest the camera
// and near the frame's middle; off to the side it is further off, and smaller.
SeenSize MoonSeenSize() {
    const double nearest = std::hypot(4.0, std::hypot(2.0, 100.0) - 30.0);
    return {3.75, nearest, std::asin(4.0 / nearest), kPixelsPerUnitAt1080, 1.0};
}

double FinestSampledLevel(const SeenSize& seen, double latitude, int width, int height) {
    // On the meridian facing the camera, `fromCentre` is the angle from the point the camera looks
    // down on; the point's depth and the slant at which the camera sees the surface there give
    // how many pixels a radian of latitude and one of longitude span.
    const double fromCentre = latitude - seen.viewerLatitude;
    const double r = seen.radius, d = seen.nearestDistance, f = seen.pixelsPerUnit;
    const double facing = d * std::cos(fromCentre) - r;
    const double across = std::cos(latitude);
    if (facing <= 0 || across <= 0) {
        return std::numeric_limits<double>::infinity();
    }
    const double depth = d - r * std::cos(fromCentre);
    const double pixelsPerLatitude = f * r * facing / (depth * depth);
    const double pixelsPerLongitude = f * seen.widening * r * across / depth;
    const double texelsPerPixel = std::max(height / kPi / pixelsPerLatitude, width / (2 * kPi) / pixelsPerLongitude);
    return std::log2(texelsPerPixel);
}

Image StoreAtSeenSize(const Image& picture, const std::optional<SeenSize>& seen) {
    Image out(picture.width, picture.height);
    int rows = 2;
    for (int y = 0; y < picture.height; y += rows) {
        // The band: a pair of rows, or as many as the level sampled allows where it starts on
        // that level's grid. Near the poles, where pairs share longer runs than a band would be
        // tall, pairs stay: a taller band would make the rows nearest the pole share less.
        rows = std::min(2, picture.height - y);
        while (seen && 2 * rows <= kLargestStoredBlock && y % (2 * rows) == 0 && y + 2 * rows <= picture.height &&
               (1 << SampledLevel(*seen, y, 2 * rows, picture.width, picture.height)) >= 2 * rows &&
               LongestPoleRun(y, 2 * rows, picture.width, picture.height) <= 2 * rows) {
            rows *= 2;
        }
        const int level = seen ? SampledLevel(*seen, y, rows, picture.width, picture.height) : 0;
        // Square blocks up to the sampled level, the runs towards the poles where they are longer.
        int run = rows < 2 ? 1 : std::min(rows, 1 << level);
        run = PoleRun(y, rows, picture.width, picture.height, run);
        while (picture.width % run != 0) {
            run /= 2;
        }
        for (int x = 0; x < picture.width; x += run) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < rows; ++dy) {
                    for (int k = 0; k < run; ++k) {
                        sum += picture.At(x + k, y + dy)[c];
                    }
                }
                const int count = rows * run;
                const auto average = static_cast<std::uint8_t>((sum + count / 2) / count);
                for (int dy = 0; dy < rows; ++dy) {
                    for (int k = 0; k < run; ++k) {
                        out.At(x + k, y + dy)[c] = average;
                    }
                }
            }
        }
    }
    return out;
}

std::vector<double> SampledLevelPsnr(const Image& texture, const Image& source, const SeenSize& seen) {
    const std::vector<TextureLevel> a = MipLevels(texture), b = MipLevels(source);
    std::vector<double> psnr;
    for (std::size_t level = 0; level < a.size(); ++level) {
        const int rows = texture.height / a[level].height;
        std::vector<bool> taken(static_cast<std::size_t>(a[level].height), false);
        for (int y = 0; y < a[level].height; ++y) {
            for (int row = y * rows; row < (y + 1) * rows; ++row) {
                const double finest = FinestSampledLevel(seen, BandLatitude(row, 1, texture.height), texture.width, texture.height);
                taken[static_cast<std::size_t>(y)] = taken[static_cast<std::size_t>(y)] || finest - kLevelMargin < static_cast<double>(level) + 1;
            }
        }
        psnr.push_back(RowsPsnr(a[level], b[level], taken));
    }
    return psnr;
}

double SeenDiscPixels(const SeenSize& seen) {
    const double r = seen.radius, d = seen.nearestDistance;
    return 2 * seen.pixelsPerUnit * r / std::sqrt(d * d - r * r);
}

namespace {

// Bilinear sample of one level at texture coordinates (u, v), v from the top row: wrapping
// across the left and right edges as the sampler does, clamped at the poles.
Vec3 Bilinear(const TextureLevel& level, double u, double v) {
    const double x = u * level.width - 0.5, y = v * level.height - 0.5;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    Vec3 sum{0, 0, 0};
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            const int tx = ((x0 + dx) % level.width + level.width) % level.width;
            const int ty = std::clamp(y0 + dy, 0, level.height - 1);
            const double weight = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
            const double* t = &level.rgb[(static_cast<std::size_t>(ty) * level.width + tx) * 3];
            sum = sum + Vec3{t[0], t[1], t[2]} * weight;
        }
    }
    return sum * (1.0 / 255.0);
}

// Texture coordinates of the point of the globe under screen position (sx, sy), in units of the
// disc's radius; false off the disc. Seen from -z: screen x is world x, screen up is world y.
bool GlobePoint(double sx, double sy, Vec3* normal, double* u, double* v) {
    const double r2 = sx * sx + sy * sy;
    if (r2 >= 1.0) {
        return false;
    }
    *normal = {sx, sy, -std::sqrt(1.0 - r2)};
    double lon = std::atan2(normal->z, normal->x);
    if (lon < 0) {
        lon += 2 * kPi;
    }
    *u = lon / (2 * kPi);
    *v = 0.5 - std::asin(normal->y) / kPi;
    return true;
}

} // namespace

Image RenderGlobe(const Image& texture, double discPixels, int enlarge, Vec3 towardsLight) {
    const std::vector<TextureLevel> levels = MipLevels(texture);
    const int size = static_cast<int>(std::ceil(discPixels * 1.1));
    const double pixel = 2.0 / discPixels;  // one pixel in units of the disc's radius
    Image image(size * enlarge, size * enlarge);
    const Vec3 light = Normalize(towardsLight);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double sx = (x + 0.5 - size * 0.5) * pixel, sy = (size * 0.5 - y - 0.5) * pixel;
            Vec3 n, unused;
            double u = 0, v = 0, ux = 0, vx = 0, uy = 0, vy = 0;
            Vec3 c{0.02, 0.02, 0.03};
            if (GlobePoint(sx, sy, &n, &u, &v)) {
                // The level of detail from the texel step to the neighbouring pixels, as the GPU
                // works it out (the neighbours towards the disc's middle, which lie on the disc).
                const double side = sx > 0 ? -1 : 1, up = sy > 0 ? -1 : 1;
                GlobePoint(sx + side * pixel, sy, &unused, &ux, &vx);
                GlobePoint(sx, sy + up * pixel, &unused, &uy, &vy);
                auto wrapped = [](double du) { return du - std::round(du); };
                const double stepX = std::hypot(wrapped(ux - u) * texture.width, (vx - v) * texture.height);
                const double stepY = std::hypot(wrapped(uy - u) * texture.width, (vy - v) * texture.height);
                const double lod = std::clamp(std::log2(std::max(stepX, stepY)), 0.0, static_cast<double>(levels.size() - 1));
                const int fine = std::min(static_cast<int>(lod), static_cast<int>(levels.size()) - 2);
                const double blend = lod - fine;
                const Vec3 t = Bilinear(levels[static_cast<std::size_t>(fine)], u, v) * (1 - blend) +
                               Bilinear(levels[static_cast<std::size_t>(fine) + 1], u, v) * blend;
                const double lit = std::min(1.0, 0.3 + std::max(0.0, Dot(n, light)));
                c = t * lit;
            }
            for (int ey = 0; ey < enlarge; ++ey) {
                for (int ex = 0; ex < enlarge; ++ex) {
                    image.Set(x * enlarge + ex, y * enlarge + ey, c.x, c.y, c.z);
                }
            }
        }
    }
    return image;
}

} // namespace pictures
