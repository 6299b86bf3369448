// The two model files, read back as plain text.
#include "generated_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

namespace {

using pictures_test::ReadBuildFile;

struct Vertex {
    double x, y, z, u, v, nx, ny, nz;
};

struct ModelCase {
    const char* path;
    std::size_t vertices;
    std::size_t bytes;
};

std::vector<Vertex> ParseModel(const std::string& text, std::string& problem) {
    const std::string header = "Vertex Count: ";
    std::vector<Vertex> vertices;
    if (text.compare(0, header.size(), header) != 0) {
        problem = "missing the vertex count line";
        return vertices;
    }
    const std::size_t countEnd = text.find("\r\n\r\nData:\r\n\r\n");
    if (countEnd == std::string::npos) {
        problem = "missing the Data line";
        return vertices;
    }
    const std::size_t count = std::stoul(text.substr(header.size(), countEnd - header.size()));
    std::size_t at = countEnd + 13;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos || end - at != 79) {
            problem = "vertex line " + std::to_string(vertices.size()) + " is not 79 characters and CR LF";
            return vertices;
        }
        std::istringstream line(text.substr(at, end - at));
        Vertex v{};
        line >> v.x >> v.y >> v.z >> v.u >> v.v >> v.nx >> v.ny >> v.nz;
        if (!line) {
            problem = "vertex line " + std::to_string(vertices.size()) + " does not hold eight numbers";
            return vertices;
        }
        vertices.push_back(v);
        at = end + 2;
    }
    if (vertices.size() != count) {
        problem = "the count line says " + std::to_string(count);
    }
    return vertices;
}

std::array<double, 3> FaceNormal(const Vertex& a, const Vertex& b, const Vertex& c) {
    const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    return {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
}

class ModelFileTest : public testing::TestWithParam<ModelCase> {};

TEST_P(ModelFileTest, HasTheShippedShapeWithUnitNormalsAndClockwiseFrontFaces) {
    const ModelCase& model = GetParam();
    const std::vector<std::uint8_t> bytes = ReadBuildFile(model.path);
    ASSERT_EQ(bytes.size(), model.bytes);
    std::string problem;
    const std::vector<Vertex> vertices = ParseModel(std::string(bytes.begin(), bytes.end()), problem);
    ASSERT_EQ(problem, "");
    ASSERT_EQ(vertices.size(), model.vertices);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        ASSERT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0, 1e-4) << "vertex " << i;
        ASSERT_TRUE(v.u >= 0 && v.u <= 1 && v.v >= 0 && v.v <= 1) << "vertex " << i;
    }
    // Left-handed coordinates: a triangle running clockwise as seen from outside has the normal
    // (b - a) x (c - a) pointing out, the way its vertex normals point.
    for (std::size_t t = 0; t < vertices.size(); t += 3) {
        const Vertex &a = vertices[t], &b = vertices[t + 1], &c = vertices[t + 2];
        const auto n = FaceNormal(a, b, c);
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        ASSERT_GT(length, 1e-9) << "triangle " << t / 3 << " has no area";
        const double facing = (n[0] * (a.nx + b.nx + c.nx) + n[1] * (a.ny + b.ny + c.ny) + n[2] * (a.nz + b.nz + c.nz)) / length;
        ASSERT_GT(facing, 0.0) << "triangle " << t / 3 << " of " << model.path << " is wound the wrong way";
    }
}

INSTANTIATE_TEST_SUITE_P(GeneratedModels, ModelFileTest,
                         testing::Values(ModelCase{"dat/models/new-mars.txt", 11520, 933152},
                                         ModelCase{"dat/models/spaceship-y11.4.txt", 7584, 614335}),
                         [](const testing::TestParamInfo<ModelCase>& p) { return p.param.vertices == 11520 ? "planet" : "spaceship"; });

TEST(SphereModel, IsARadiusHalfSphereWhoseTrianglesFaceOutwardAndWhoseVRunsSouthToNorth) {
    const std::vector<std::uint8_t> bytes = ReadBuildFile("dat/models/new-mars.txt");
    std::string problem;
    const std::vector<Vertex> vertices = ParseModel(std::string(bytes.begin(), bytes.end()), problem);
    ASSERT_EQ(vertices.size(), 11520u) << problem;
    for (std::size_t t = 0; t < vertices.size(); t += 3) {
        const Vertex &a = vertices[t], &b = vertices[t + 1], &c = vertices[t + 2];
        const auto n = FaceNormal(a, b, c);
        const double centre[3] = {a.x + b.x + c.x, a.y + b.y + c.y, a.z + b.z + c.z};
        ASSERT_GT(n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2], 0.0) << "triangle " << t / 3 << " faces inward";
        // No triangle spans the u seam the long way round.
        ASSERT_LT(std::max({a.u, b.u, c.u}) - std::min({a.u, b.u, c.u}), 0.25) << "triangle " << t / 3;
    }
    for (const Vertex& v : vertices) {
        ASSERT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.5, 1e-5);
        // The texture's bottom row (v = 0) is the south pole: north is up on screen.
        ASSERT_NEAR(v.v, std::asin(std::clamp(v.y / 0.5, -1.0, 1.0)) / M_PI + 0.5, 2e-5);
    }
}

// The ship is shown at a quarter of its size tens of units away: it is as large as the file's
// nine-character columns allow (no coordinate reaches -10), with its nose at -z and its origin on
// its centre line, about which it rolls.
TEST(ShipModel, FillsTheColumnsWithItsNoseTowardsMinusZ) {
    const std::vector<std::uint8_t> bytes = ReadBuildFile("dat/models/spaceship-y11.4.txt");
    std::string problem;
    const std::vector<Vertex> vertices = ParseModel(std::string(bytes.begin(), bytes.end()), problem);
    ASSERT_EQ(vertices.size(), 7584u) << problem;
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    const Vertex* nose = &vertices[0];
    for (const Vertex& v : vertices) {
        const double p[3] = {v.x, v.y, v.z};
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
        if (v.z < nose->z) {
            nose = &v;
        }
    }
    const double length = hi[2] - lo[2];
    EXPECT_GT(length, 17.5);
    EXPECT_LT(length, 19.5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(lo[i], -9.99) << "axis " << i;  // "-9.99xxxx" is the most a column holds, with a margin
        EXPECT_LT(hi[i], 9.99) << "axis " << i;
    }
    EXPECT_LT(lo[2], -9.5);                    // and it uses that room
    EXPECT_LT(hi[0] - lo[0], length);          // longer than wide
    EXPECT_LT(hi[1] - lo[1], hi[0] - lo[0]);   // wider than high
    EXPECT_NEAR(nose->x, 0.0, 0.02);           // the foremost point is the nose on the centre line
    EXPECT_NEAR(nose->y, 0.0, 0.02 * length);  // which runs through the origin
    EXPECT_LT(nose->z, lo[2] + 1e-9);
    EXPECT_NEAR(lo[0] + hi[0], 0.0, 1e-6);     // left and right alike
    EXPECT_LT(std::fabs(lo[2] + hi[2]), 0.1 * length);  // roughly centred along its length
    EXPECT_LT(lo[1], 0.0);
    EXPECT_GT(hi[1], 0.0);
}

} // namespace
