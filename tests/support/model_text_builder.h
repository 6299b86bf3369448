#pragma once

// Writes model files for tests in the layout of the shipped ones: a count line, a blank line,
// "Data:", a blank line, then one vertex per line in right-aligned six-decimal columns.
#include "assets/model_text.h"

#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

inline std::string BuildModelText(const std::vector<ModelVertex>& vertices) {
    std::string text = "Vertex Count: " + std::to_string(vertices.size()) + "\n\nData:\n\n";
    char line[160];
    for (const ModelVertex& v : vertices) {
        std::snprintf(line, sizeof line, "%10.6f%10.6f%10.6f%10.6f%10.6f%10.6f%10.6f%10.6f\n", v.x, v.y, v.z,
                      v.u, v.v, v.nx, v.ny, v.nz);
        text += line;
    }
    return text;
}

} // namespace testing_support
