#pragma once

#include "mesh.h"

namespace pictures {

constexpr int kShipTriangles = 2528;

// The ship is drawn in design units (3.82 long, the nose at z = -2) and then scaled up uniformly
// by this factor, so that the nose lands at z = -9.8. The scene shows the ships at a quarter of
// the model's size, tens of units from the camera: scaled any less they would be specks for most
// of their flight. It is as large as the model file allows: every number must print in nine
// characters, so no coordinate may reach -10.
constexpr double kShipScale = 4.9;

// The spaceship: a lofted fuselage with a glass canopy, swept wings with anhedral, two engine
// nacelles with intakes and glowing nozzles, a main engine, two canted tail fins and wing-tip
// cannons. About 18.7 units long and 15 wide, +y up, nose towards -z, the origin on the
// fuselage's centre line about halfway along it (the ship rolls about its z axis); texture
// coordinates point into the regions of the ship's atlas. Exactly kShipTriangles triangles.
Mesh MakeShip();

} // namespace pictures
