#pragma once

#include "image.h"
#include "vec3.h"

namespace pictures {

constexpr int kPlanetTextureSize = 1024;

// Equirectangular surfaces (north at the top of the picture, longitude 0 at the left edge),
// computed from 3D directions so they are seamless across the left and right edges and free of
// stretching at the poles.
Image MakeMarsTexture();  // rust and ochre plains, dark albedo regions, craters, canyon, polar caps
Image MakeMoonTexture();  // pale ice, tan patches, reddish cracks, a few bright craters

// A picture of the textured sphere as a viewer would see it, for the previews.
Image RenderGlobe(const Image& texture, int size, Vec3 towardsLight);

} // namespace pictures
