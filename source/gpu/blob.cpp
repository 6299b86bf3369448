/*
 * Wraps a private copy of the caller's bytes in a heap object behind the Blob interface, so the
 * source memory may go as soon as CreateBlob returns. A null source passes only with size zero,
 * which skips the copy and gives an empty blob.
 */
#include "gpu/shader_compiler.h"

#include <cstring>
#include <new>
#include <vector>

namespace gpu {
namespace {

class ByteBlob final : public Blob {
public:
    explicit ByteBlob(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    const void* GetBufferPointer() const override { return m_bytes.data(); }
    std::size_t GetBufferSize() const override { return m_bytes.size(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace

Result CreateBlob(const void* bytes, std::size_t size, Blob** blob) {
    if (blob == nullptr || (bytes == nullptr && size != 0)) {
        return kInvalidArg;
    }
    *blob = nullptr;
    std::vector<std::uint8_t> copy(size);
    if (size != 0) {
        std::memcpy(copy.data(), bytes, size);
    }
    *blob = new (std::nothrow) ByteBlob(std::move(copy));
    return *blob != nullptr ? kOk : kOutOfMemory;
}

} // namespace gpu
