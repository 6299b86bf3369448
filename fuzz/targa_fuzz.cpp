// The TGA reader on arbitrary bytes, from a source that knows its size and from one that does not:
// both must agree, never read outside the bytes, and never allocate beyond them.
#include "assets/targa_reader.h"

#include <cstdint>
#include <span>

namespace {

class UnsizedSource final : public ByteSource {
public:
    explicit UnsizedSource(std::span<const std::byte> bytes) : m_memory(bytes) {}
    std::size_t Read(std::span<std::byte> target) override { return m_memory.Read(target); }
    std::optional<std::uint64_t> Remaining() const override { return std::nullopt; }

private:
    MemoryByteSource m_memory;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = std::as_bytes(std::span(data, size));
    const bool keepRowOrder = size % 2 == 0;

    MemoryByteSource sized(bytes);
    std::int32_t width = -1, height = -1;
    std::vector<std::uint8_t> pixels;
    const bool ok = ReadTarga(sized, keepRowOrder, width, height, pixels);

    UnsizedSource unsized(bytes);
    std::int32_t otherWidth = -1, otherHeight = -1;
    std::vector<std::uint8_t> otherPixels;
    const bool otherOk = ReadTarga(unsized, keepRowOrder, otherWidth, otherHeight, otherPixels);

    if (ok != otherOk || width != otherWidth || height != otherHeight || pixels != otherPixels) {
        __builtin_trap();
    }
    if (size >= kTargaHeaderSize && (width < 0 || height < 0)) {
        __builtin_trap(); // the size is set from any complete header
    }
    if (ok) {
        const std::size_t expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        if (pixels.size() != expected || size < kTargaHeaderSize + expected) {
            __builtin_trap();
        }
        if (expected > 0) {
            // The first output pixel comes from the first or the last stored row, converted to RGBA.
            const std::size_t row = keepRowOrder ? 0 : static_cast<std::size_t>(height - 1);
            const std::uint8_t* stored = data + kTargaHeaderSize + row * static_cast<std::size_t>(width) * 4;
            if (pixels[0] != stored[2] || pixels[1] != stored[1] || pixels[2] != stored[0] ||
                pixels[3] != stored[3]) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
