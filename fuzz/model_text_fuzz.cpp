// The model text reader must accept and yield exactly what a formatted stream reading does, and must
// never read outside the text or allocate beyond its size.
#include "assets/model_text.h"
#include "assets/stream_model_reader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A view of exactly the fuzzer's buffer, so that a read one past the end is caught.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<ModelVertex> fast;
    const bool fastOk = ParseModelVertices(text, fast);

    std::vector<ModelVertex> stream;
    const bool streamOk = testing_support::ReadModelWithStream(std::string(text), stream);

    if (fastOk != streamOk || fast.size() != stream.size() ||
        (!fast.empty() && std::memcmp(fast.data(), stream.data(), fast.size() * sizeof(ModelVertex)) != 0)) {
        __builtin_trap();
    }
    if (!fastOk && !fast.empty()) {
        __builtin_trap();
    }
    return 0;
}
