#pragma once

#include "mesh.h"

namespace pictures {

constexpr int kSphereSlices = 64;  // around the axis
constexpr int kSphereBands = 31;   // from pole to pole
// 2 caps of 64 triangles and 29 bands of 128: 3840 triangles, 11520 vertices.

// The planet and moon geometry: a sphere of radius 0.5 around the origin, poles on the y axis.
// u runs once around the equator (u = 0 and u = 1 meet on the +x side, vertices duplicated so
// the seam is invisible); v is 0 at the south pole and 1 at the north pole, because the model
// textures reach the GPU with the picture's bottom row first.
Mesh MakeSphere();

// The direction on the unit sphere that the equirectangular texture maps to texture coordinate
// (u, v); shared by the sphere and the planet textures so that both agree.
Vec3 SphereDirection(double u, double v);

} // namespace pictures
