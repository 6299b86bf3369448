#pragma once

#include "image.h"
#include "vec3.h"

#include <optional>
#include <vector>

namespace pictures {

constexpr int kPlanetTextureSize = 1024;

// Equirectangular surfaces (north at the top of the picture, longitude 0 at the left edge),
// computed from 3D directions so they are seamless across the left and right edges and free of
// stretching at the poles.
Image MakeMarsTexture();  // rust and ochre plains, dark albedo regions, craters, canyon, polar caps
Image MakeMoonTexture();  // pale ice, tan patches, reddish cracks, a few bright craters

// Where the scene shows a body at its largest, which decides the finest mip level the GPU's
// sampler (trilinear, without anisotropy) ever takes of each of its rows.
struct SeenSize {
    double radius;           // in scene units
    double nearestDistance;  // from the camera to the body's centre, at the body's nearest
    double viewerLatitude;   // radians: the latitude the camera looks down on then (north positive)
    double pixelsPerUnit;    // screen pixels per scene unit at unit distance, on the largest display
    // How much more the frame stretches the body across than up, where it is seen nearest the
    // frame's left or right edge (1 for a body seen only near the middle): the perspective
    // magnifies what lies off its axis by 1/cos of the angle up and by 1/cos^2 across.
    double widening;
};

// The scene's two bodies at their largest on a 16:9 display 1080 pixels high (smaller displays
// see them smaller; the field of view is vertical).
SeenSize MarsSeenSize();
SeenSize MoonSeenSize();

// The sampler's level of detail (log2 of texels per screen pixel, the larger of the two screen
// directions) for a row at `latitude` where it comes nearest to the viewer: on the meridian facing
// the camera, which every longitude passes as the body turns. Infinity for rows never in view.
double FinestSampledLevel(const SeenSize& seen, double latitude, int width, int height);

// The picture as stored: each block of texels replaced by its average, in blocks no finer than
// the level the sampler takes of them, so that every level it samples keeps its texels while the
// repeated texels and rows cost deflate almost nothing.
// - Rows are always averaged in pairs: on the sphere a row spans half the angle a column spans at
//   the equator.
// - Where the sampler never takes a level finer than k, rows are averaged in bands of 2^k (aligned
//   to 2^k, as the mip levels are) and columns in runs of 2^k; the GPU's level k and all smaller
//   ones are then those of the full picture, to rounding.
// - Towards the poles a row's texels span less and less of the sphere (the cosine of the latitude
//   of what one spans at the equator): runs grow to the largest power of two that together still
//   span less than one equator texel.
// Without a seen size only the pairs and the runs towards the poles are made, as if the sampler
// took level 0 everywhere.
Image StoreAtSeenSize(const Image& picture, const std::optional<SeenSize>& seen);
// The largest band StoreAtSeenSize makes: taller ones would merge rows so few and so near the
// poles that they save next to nothing.
constexpr int kLargestStoredBlock = 16;

// PSNR of each mip level against the source's over the rows of it the sampler takes at the seen
// size (a level serves rows whose level of detail lies less than one level above it); NaN for a
// level it takes nowhere.
std::vector<double> SampledLevelPsnr(const Image& texture, const Image& source, const SeenSize& seen);

// The body's disc from top to bottom, in pixels, at its largest.
double SeenDiscPixels(const SeenSize& seen);

// A picture of the textured sphere as a viewer sees it, for the previews: a disc `discPixels`
// across, the texture taken through its mip levels as the GPU's trilinear sampler does, each pixel
// then shown as `enlarge` x `enlarge` pixels so that what a frame shows can be looked at closely.
Image RenderGlobe(const Image& texture, double discPixels, int enlarge, Vec3 towardsLight);

} // namespace pictures
