#pragma once

#include <string_view>
#include <vector>

// One vertex of a model: the layout of a record in a model file, of the in-memory array and of the
// GPU vertex buffer (stride 32 bytes).
struct ModelVertex {
    float x, y, z;    // object-space position
    float u, v;       // texture coordinate
    float nx, ny, nz; // object-space normal
};
static_assert(sizeof(ModelVertex) == 32, "the vertex buffer stride is 32 bytes");

// Reads the model text format, which is defined by how a formatted character stream reads it:
//   1. everything up to and including the first ':' is skipped unexamined ("Vertex Count:");
//   2. a vertex count is read as a formatted integer;
//   3. everything up to and including the next ':' is skipped ("Data:");
//   4. exactly two characters are skipped, whatever they are (the line ends after "Data:");
//   5. count records of eight formatted floats follow (x y z u v nx ny nz), separated by any white
//      space; line structure does not matter;
//   6. nothing after the last record is read.
// Every three consecutive vertices form a triangle. Returns false, with `vertices` empty, when the text
// is not such a file: a colon missing, a count that is not a number or is negative, or any number of
// the records missing or malformed. The vertex array is never larger than the text can hold, so a
// forged count cannot make it allocate without bound.
bool ParseModelVertices(std::string_view text, std::vector<ModelVertex>& vertices);
