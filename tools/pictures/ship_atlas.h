#pragma once

namespace pictures {

constexpr int kShipTextureWidth = 1056;
constexpr int kShipTextureHeight = 383;

// Regions of the ship's texture atlas in picture pixels (x to the right, y down from the top).
struct AtlasRect {
    int x0, y0, x1, y1;
};

constexpr AtlasRect kHullRegion{0, 0, 640, 383};       // fuselage plating, markings
constexpr AtlasRect kWingRegion{640, 0, 1056, 190};    // wing and nacelle plating, chevrons
constexpr AtlasRect kGlassRegion{640, 190, 800, 383};  // cockpit canopy
constexpr AtlasRect kMetalRegion{800, 190, 960, 383};  // dark engine metal
constexpr AtlasRect kGlowRegion{960, 190, 1056, 286};  // engine exhaust glow, a radial disc
constexpr AtlasRect kPaintRegion{960, 286, 1056, 383}; // painted fin plating

// Texture coordinate of the point (fx, fy) in [0, 1] of a region. The texture reaches the GPU
// with the picture's bottom row first, so v counts from the bottom of the picture.
inline void AtlasUv(const AtlasRect& r, double fx, double fy, double& u, double& v) {
    const double px = r.x0 + 0.5 + fx * (r.x1 - r.x0 - 1);
    const double py = r.y0 + 0.5 + fy * (r.y1 - r.y0 - 1);
    u = px / kShipTextureWidth;
    v = 1.0 - py / kShipTextureHeight;
}

} // namespace pictures
