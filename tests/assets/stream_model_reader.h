#pragma once

// The model text read through a std::istringstream, step by step as the format is defined: the
// yardstick for the fast reader in tests, the benchmark and the fuzz target. Any failed extraction
// (or a negative count) fails the whole read, as in the fast reader.
#include "assets/model_text.h"

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

inline bool ReadModelWithStream(const std::string& text, std::vector<ModelVertex>& vertices) {
    vertices.clear();
    std::istringstream stream(text);
    char c = 0;
    do {
        if (!stream.get(c)) {
            return false;
        }
    } while (c != ':');
    int count = 0;
    if (!(stream >> count) || count < 0) {
        return false;
    }
    do {
        if (!stream.get(c)) {
            return false;
        }
    } while (c != ':');
    if (!stream.get(c) || !stream.get(c)) {
        return false;
    }
    // Bounded by the text, so that a forged count cannot exhaust memory here either.
    vertices.reserve(std::min(static_cast<std::size_t>(count), text.size() / 8));
    for (int i = 0; i < count; ++i) {
        ModelVertex v{};
        if (!(stream >> v.x >> v.y >> v.z >> v.u >> v.v >> v.nx >> v.ny >> v.nz)) {
            vertices.clear();
            return false;
        }
        vertices.push_back(v);
    }
    return true;
}

} // namespace testing_support
