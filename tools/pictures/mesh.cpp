/*
 * Builds triangle lists with a consistent front face and prints them as fixed-width text. Quads go
 * through AddTriangle, so both halves follow the same orientation rule, and ModelText then writes
 * the vertices in stored order.
 */
#include "mesh.h"

#include <cstdio>
#include <stdexcept>

namespace pictures {

void Mesh::AddTriangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
    const Vec3 facing = Cross(b.position - a.position, c.position - a.position);
    const Vec3 outward = a.normal + b.normal + c.normal;
    vertices.push_back(a);
    // The cross product gives the side a-b-c faces; if it opposes the summed normals, swapping b
    // and c turns it round.
    if (Dot(facing, outward) >= 0) {
        vertices.push_back(b);
        vertices.push_back(c);
    } else {
        vertices.push_back(c);
        vertices.push_back(b);
    }
}

void Mesh::AddQuad(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, const MeshVertex& d) {
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
}

std::string ModelText(const Mesh& mesh) {
    std::string text = "Vertex Count: " + std::to_string(mesh.vertices.size()) + "\r\n\r\nData:\r\n\r\n";
    // Eight 9-character columns, seven spaces and CR LF make 72 + 7 + 2 = 81 bytes.
    text.reserve(text.size() + mesh.vertices.size() * 81);
    char line[128];
    for (const MeshVertex& v : mesh.vertices) {
        const double values[8] = {v.position.x, v.position.y, v.position.z, v.u, v.v, v.normal.x, v.normal.y, v.normal.z};
        int n = 0;
        for (int i = 0; i < 8; ++i) {
            // Written as a negated test so that NaN is rejected too.
            if (!(values[i] > -9.9999995 && values[i] < 9.9999995)) {
                throw std::runtime_error("model value out of the column range: " + std::to_string(values[i]));
            }
            n += std::snprintf(line + n, sizeof(line) - static_cast<std::size_t>(n), i ? " %9.6f" : "%9.6f", values[i]);
        }
        text.append(line, static_cast<std::size_t>(n));
        text += "\r\n";
    }
    return text;
}

} // namespace pictures
