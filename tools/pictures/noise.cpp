/*
 * Supplies repeatable randomness in two forms: a sequential generator with state, and hashes of
 * lattice cells that give a cell the same answer in whatever order it is asked for. Noise3 blends
 * hashed gradients at a cell's corners, the two Fbm functions stack it in octaves, and
 * CraterHeight uses the hashes to place craters. The free functions keep no state, so threads may
 * call them at once; a Random object changes with each draw.
 */
#include "noise.h"

#include <cmath>

namespace pictures {

std::uint64_t Random::Next() {
    // splitmix64: simple, fast and with no platform-dependent behaviour.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double's mantissa holds, and divides by 2^53, so 1 is never
// reached.
double Random::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

Vec3 Random::OnSphere() {
    // Equal steps in z cut a sphere into bands of equal area, so an even z and an even angle
    // spread the points evenly.
    const double z = Uniform(-1, 1);
    const double a = Uniform(0, 2 * kPi);
    const double r = std::sqrt(std::max(0.0, 1 - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

std::uint32_t Hash32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Hashing after each coordinate makes their order count, so (1, 2, 3) and (3, 2, 1) take different
// paths.
std::uint32_t Hash3(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed) {
    std::uint32_t h = Hash32(static_cast<std::uint32_t>(x) + seed * 0x9E3779B9u);
    h = Hash32(h ^ static_cast<std::uint32_t>(y) * 0x85EBCA6Bu);
    h = Hash32(h ^ static_cast<std::uint32_t>(z) * 0xC2B2AE35u);
    return h;
}

namespace {

double Gradient(std::uint32_t h, double x, double y, double z) {
    // Twelve edge directions of a cube, as in classic gradient noise.
    switch (h % 12u) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x + z;
    case 5: return -x + z;
    case 6: return x - z;
    case 7: return -x - z;
    case 8: return y + z;
    case 9: return -y + z;
    case 10: return y - z;
    default: return -y - z;
    }
}

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope at both ends, so neighbouring cells join
// without a crease.
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double Uniform01(std::uint32_t h) { return (h >> 8) * (1.0 / 16777216.0); }

} // namespace

double Noise3(Vec3 p, std::uint32_t seed) {
    // Floor, not a cast, so negative values work: -0.3 falls in cell -1 at offset 0.7.
    const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy), iz = static_cast<std::int32_t>(fz);
    const double x = p.x - fx, y = p.y - fy, z = p.z - fz;
    const double u = Fade(x), v = Fade(y), w = Fade(z);
    auto g = [&](int dx, int dy, int dz) {
        return Gradient(Hash3(ix + dx, iy + dy, iz + dz, seed), x - dx, y - dy, z - dz);
    };
    const double x00 = Mix(g(0, 0, 0), g(1, 0, 0), u);
    const double x10 = Mix(g(0, 1, 0), g(1, 1, 0), u);
    const double x01 = Mix(g(0, 0, 1), g(1, 0, 1), u);
    const double x11 = Mix(g(0, 1, 1), g(1, 1, 1), u);
    return Mix(Mix(x00, x10, v), Mix(x01, x11, v), w);
}

double Fbm(Vec3 p, int octaves, std::uint32_t seed, double gain) {
    double sum = 0, amplitude = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * Noise3(p, seed + static_cast<std::uint32_t>(i) * 101u);
        norm += amplitude;
        amplitude *= gain;
        // A slightly irregular factor and an offset keep the octaves' lattices from lining up.
        p = Vec3{p.x * 2.03 + 17.1, p.y * 2.03 - 5.3, p.z * 2.03 + 9.7};
    }
    // Dividing by the summed weights keeps the range independent of octaves, which must be at
    // least 1 to avoid 0 / 0.
    return sum / norm * 1.6;
}

double RidgedFbm(Vec3 p, int octaves, std::uint32_t seed, double gain) {
    double sum = 0, amplitude = 1, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Zero noise gives the peak value 1, while 0.5 gives 0.3, squared to 0.09, so only a thin
        // crest stays high.
        const double n = 1.0 - std::fabs(Noise3(p, seed + static_cast<std::uint32_t>(i) * 131u) * 1.4);
        sum += amplitude * n * n;
        norm += amplitude;
        amplitude *= gain;
        p = Vec3{p.x * 2.07 - 3.1, p.y * 2.07 + 11.9, p.z * 2.07 + 4.2};
    }
    return sum / norm;
}

double CraterHeight(const CraterField& field, Vec3 p, double* rimOut) {
    const Vec3 q = p * field.frequency;
    const int cx = static_cast<int>(std::floor(q.x));
    const int cy = static_cast<int>(std::floor(q.y));
    const int cz = static_cast<int>(std::floor(q.z));
    double height = 0, rim = 0;
    // With the default maxRadius 0.45 a crater reaches 2.2 * 0.45 = 0.99 cells, so the 27 cells
    // around the point include each one that can touch it.
    for (int dz = -1; dz <= 1; ++dz) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const std::uint32_t h = Hash3(cx + dx, cy + dy, cz + dz, field.seed);
                if (Uniform01(h) > field.probability) {
                    continue;
                }
                const std::uint32_t h2 = Hash32(h + 1), h3 = Hash32(h + 2), h4 = Hash32(h + 3), h5 = Hash32(h + 4);
                const Vec3 centre{cx + dx + Uniform01(h2), cy + dy + Uniform01(h3), cz + dz + Uniform01(h4)};
                // Small craters are far more common than large ones.
                const double s = Uniform01(h5);
                const double radius = field.minRadius + (field.maxRadius - field.minRadius) * s * s * s;
                const double d = Length(q - centre) / radius;
                if (d > 2.2) {
                    continue;
                }
                double c;
                double r = 0;
                if (d < 1.0) {
                    c = (d * d - 1.0) * 0.9 + 0.25 * SmoothStep(0.7, 1.0, d);  // bowl rising to the rim
                    r = SmoothStep(0.75, 1.0, d);
                } else {
                    const double fall = (d - 1.0) / 1.2;
                    // Starts at 0.25, where the bowl ends at d = 1, so the profile has no step.
                    c = 0.25 * std::exp(-fall * fall * 9.0);  // rim and ejecta blanket
                    r = std::exp(-fall * fall * 30.0);
                }
                // Overlapping craters add their heights, but the rim value is that of the
                // strongest one and stays within 0 to 1.
                height += c * radius;
                rim = std::max(rim, r);
            }
        }
    }
    if (rimOut) {
        *rimOut = rim;
    }
    return height;
}

} // namespace pictures
