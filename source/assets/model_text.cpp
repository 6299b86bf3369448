/*
 * Parses model text in one forward pass. A single position is handed by reference through the
 * helpers, each moving it past what it consumed, so the order of the calls is the file's grammar.
 * The output is cleared first and emptied again if a record fails.
 */
#include "assets/model_text.h"

#include "assets/formatted_extraction.h"

#include <cstddef>

namespace {

constexpr std::size_t kFloatsPerVertex = 8;

// Moves past the next ':' at or after `position`; false when there is none.
bool SkipPastColon(std::string_view text, std::size_t& position) {
    const std::size_t colon = text.find(':', position);
    if (colon == std::string_view::npos) {
        return false;
    }
    // This may equal the text's length when the colon is the last character; later reads then find
    // nothing.
    position = colon + 1;
    return true;
}

bool ReadVertex(std::string_view text, std::size_t& position, ModelVertex& vertex) {
    // The order of this list is the order of numbers in a record: texture coordinates come before
    // the normal.
    float* const fields[kFloatsPerVertex] = {&vertex.x, &vertex.y,  &vertex.z,  &vertex.u,
                                             &vertex.v, &vertex.nx, &vertex.ny, &vertex.nz};
    for (float* field : fields) {
        if (!formatted::ExtractFloat(text, position, *field)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool ParseModelVertices(std::string_view text, std::vector<ModelVertex>& vertices) {
    vertices.clear();
    std::size_t position = 0;
    int count = 0;
    if (!SkipPastColon(text, position) || !formatted::ExtractInt(text, position, count) || count < 0 ||
        !SkipPastColon(text, position)) {
        return false;
    }
    constexpr std::size_t kDiscardedAfterColon = 2;
    // The position never exceeds the length, so this subtraction cannot wrap.
    if (text.size() - position < kDiscardedAfterColon) {
        return false;
    }
    position += kDiscardedAfterColon;
    // Every number takes at least one character, so a count beyond this cannot be met by the text.
    if (static_cast<std::size_t>(count) > (text.size() - position) / kFloatsPerVertex) {
        return false;
    }
    vertices.resize(static_cast<std::size_t>(count));
    for (ModelVertex& vertex : vertices) {
        if (!ReadVertex(text, position, vertex)) {
            vertices = {};
            return false;
        }
    }
    return true;
}
