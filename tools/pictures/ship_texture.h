#pragma once

#include "font_atlas.h"
#include "image.h"

namespace pictures {

// The ship's hull atlas (1056 x 383): plated hull with panel lines, rivets, grime and markings,
// wing plating, canopy glass, engine metal, exhaust glow and painted fins. The font draws the
// hull's lettering.
Image MakeShipTexture(const FontAtlas& lettering);

} // namespace pictures
