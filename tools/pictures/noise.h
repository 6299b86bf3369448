#pragma once

#include "vec3.h"

#include <cstdint>

namespace pictures {

// Deterministic pseudo-random numbers: the same seed gives the same sequence on every machine.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t Next();
    double Uniform();                          // [0, 1)
    double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    Vec3 OnSphere();                           // uniformly distributed unit vector

private:
    std::uint64_t m_state;
};

std::uint32_t Hash32(std::uint32_t x);
std::uint32_t Hash3(std::int32_t x, std::int32_t y, std::int32_t z, std::uint32_t seed);

// Gradient noise in three dimensions, roughly in [-1, 1], smooth, tiling nowhere. Evaluating the
// textures of spheres and of the sky on their 3D directions is what keeps them free of seams.
double Noise3(Vec3 p, std::uint32_t seed);
// Sum of `octaves` noise layers, each twice the frequency and `gain` times the amplitude of the
// previous, normalised to roughly [-1, 1].
double Fbm(Vec3 p, int octaves, std::uint32_t seed, double gain = 0.5);
// Like Fbm, with sharp creases where the noise crosses zero: ridges, cracks, filaments.
double RidgedFbm(Vec3 p, int octaves, std::uint32_t seed, double gain = 0.5);

// Jittered-cell craters: one crater per cell of a 3D lattice around the point, so craters are
// spread over the sphere without a list. Returns the height contribution (bowl, rim, ejecta).
struct CraterField {
    double frequency = 8;      // cells per unit of distance
    double minRadius = 0.15;   // crater radius in cells
    double maxRadius = 0.45;
    double probability = 0.6;  // share of cells that hold a crater
    std::uint32_t seed = 1;
};
double CraterHeight(const CraterField& field, Vec3 p, double* rimOut = nullptr);

} // namespace pictures
