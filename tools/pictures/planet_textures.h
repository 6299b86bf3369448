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

// The picture as stored: each pair of rows replaced by their average, twice. On the sphere a row
// spans half the angle a column spans at the equator (and less towards the poles), so the second
// row of a pair carries detail no viewer sees, while a repeated row costs deflate almost nothing.
// The GPU's first smaller level is the same as that of the full picture.
Image PairRows(const Image& picture);
// Towards the poles a row's texels span less and less of the sphere (the cosine of the
// latitude of what one spans at the equator): each row's texels are replaced, in runs of the
// largest power of two that together still span less than one equator texel, by their average.
// A shared texel then spans no more of the sphere than one at the equator does, and a repeated
// texel costs deflate little.
Image ShareColumnsTowardsPoles(const Image& picture);

// A picture of the textured sphere as a viewer would see it, for the previews.
Image RenderGlobe(const Image& texture, int size, Vec3 towardsLight);

} // namespace pictures
