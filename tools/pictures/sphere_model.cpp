#include "sphere_model.h"

#include <cmath>

namespace pictures {

Vec3 SphereDirection(double u, double v) {
    const double latitude = (v - 0.5) * kPi;
    const double longitude = u * 2 * kPi;
    // Seen from -z (where the camera is), u grows to the right and v upwards: the picture is not
    // mirrored on the sphere.
    return {std::cos(latitude) * std::cos(longitude), std::sin(latitude), std::cos(latitude) * std::sin(longitude)};
}

Mesh MakeSphere() {
    constexpr double radius = 0.5;
    auto vertex = [](double u, double v) {
        MeshVertex m;
        m.normal = SphereDirection(u, v);
        m.position = m.normal * radius;
        m.u = u;
        m.v = v;
        return m;
    };
    Mesh mesh;
    for (int band = 0; band < kSphereBands; ++band) {
        const double v0 = static_cast<double>(band) / kSphereBands;
        const double v1 = static_cast<double>(band + 1) / kSphereBands;
        for (int slice = 0; slice < kSphereSlices; ++slice) {
            const double u0 = static_cast<double>(slice) / kSphereSlices;
            const double u1 = static_cast<double>(slice + 1) / kSphereSlices;
            const double uMid = (u0 + u1) * 0.5;
            if (band == 0) {
                // The pole vertex takes the middle u of its slice, which keeps the texture from
                // twisting into a fan at the pole.
                mesh.AddTriangle(vertex(uMid, 0.0), vertex(u0, v1), vertex(u1, v1));
            } else if (band == kSphereBands - 1) {
                mesh.AddTriangle(vertex(u0, v0), vertex(u1, v0), vertex(uMid, 1.0));
            } else {
                mesh.AddQuad(vertex(u0, v0), vertex(u1, v0), vertex(u1, v1), vertex(u0, v1));
            }
        }
    }
    return mesh;
}

} // namespace pictures
