#pragma once

#include "vec3.h"

#include <string>
#include <vector>

namespace pictures {

struct MeshVertex {
    Vec3 position;
    double u = 0, v = 0;
    Vec3 normal;
};

// A triangle list, three vertices per triangle, in the order the model file stores them.
struct Mesh {
    std::vector<MeshVertex> vertices;

    std::size_t TriangleCount() const { return vertices.size() / 3; }
    // Adds a triangle whose front face is the one its vertex normals point out of: the vertex
    // order is chosen so that the triangle runs clockwise as seen from that side (the drawing
    // culls counter-clockwise triangles).
    void AddTriangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c);
    // Two triangles over the quad a-b-c-d (corners in order around it).
    void AddQuad(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, const MeshVertex& d);
    void Append(const Mesh& other) { vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end()); }
};

// The model text format: "Vertex Count: N", an empty line, "Data:", an empty line, then one
// vertex per line (x y z u v nx ny nz) as right-aligned fixed-point numbers with six decimals.
// Lines end in CR LF. Throws if a number would not fit its column (|value| >= 10).
std::string ModelText(const Mesh& mesh);

} // namespace pictures
