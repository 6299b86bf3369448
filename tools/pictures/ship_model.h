#pragma once

#include "mesh.h"

namespace pictures {

constexpr int kShipTriangles = 2528;

// The spaceship: a lofted fuselage with a glass canopy, swept wings with anhedral, two engine
// nacelles with intakes and glowing nozzles, a main engine, two canted tail fins and wing-tip
// cannons. About 3.9 units long, +y up, nose towards -z; texture coordinates point into the
// regions of the ship's atlas. Exactly kShipTriangles triangles.
Mesh MakeShip();

} // namespace pictures
