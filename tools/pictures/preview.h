#pragma once

#include "image.h"
#include "mesh.h"

#include <array>

namespace pictures {

// A view for the preview renderer: screen right, screen up and the viewing direction.
struct PreviewView {
    Vec3 right, up, forward;
};

// Draws the mesh with a depth buffer, orthographic, fitted to the picture. Flat mode shades each
// triangle from its face normal in grey; otherwise the texture is sampled and lit per pixel with
// the interpolated normals, as the demo's light shader does. Four samples per pixel.
Image RenderMesh(const Mesh& mesh, const PreviewView& view, int width, int height, const Image* texture, Vec3 towardsLight);

// The six faces of a cube map laid out as a cross: +Y above, -X, +Z, +X, -Z across, -Y below.
Image CubeCross(const std::array<Image, 6>& faces);

// Scales a picture down by an integer factor (box filter).
Image Downscale(const Image& image, int factor);

} // namespace pictures
