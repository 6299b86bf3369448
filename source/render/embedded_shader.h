#pragma once

#include "gpu/objects.h"

#include <memory>
#include <string_view>

// Releases a graphics-layer object when the owning pointer goes, so that byte code is not leaked
// when a creation step throws.
struct GpuObjectReleaser {
    void operator()(gpu::Object* object) const {
        if (object != nullptr) {
            object->Release();
        }
    }
};
using BlobPtr = std::unique_ptr<gpu::Blob, GpuObjectReleaser>;

// Compiles one of the program's embedded shader texts. On failure the compiler's message (when it
// gave one) goes to the debug output and std::runtime_error is thrown with `failureMessage`: a
// broken embedded shader is a defect of the build that start-up cannot work around.
BlobPtr CompileEmbeddedShader(std::string_view text, const char* sourceName, const char* entryPoint,
                              const char* profile, const char* failureMessage);
