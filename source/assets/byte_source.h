#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A file being read front to back: from the archive, from disk or from memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Copies up to target.size() bytes into `target`; returns how many were copied.
    virtual std::size_t Read(std::span<std::byte> target) = 0;

    // The bytes left to read, when the source knows it.
    virtual std::optional<std::uint64_t> Remaining() const = 0;
};

// Bytes in memory, read without copying them first.
class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::span<const std::byte> bytes) : m_bytes(bytes) {}

    std::size_t Read(std::span<std::byte> target) override;
    std::optional<std::uint64_t> Remaining() const override { return m_bytes.size(); }

private:
    std::span<const std::byte> m_bytes;
};

// Reads exactly `count` bytes into `block` (resized to fit). A count taken from a file header cannot
// make it allocate beyond the file: with the size known, a count the source cannot meet fails before
// any allocation; with the size unknown, the block grows with the bytes actually read (to at most
// twice them). False when the source ends first.
bool ReadExactly(ByteSource& source, std::uint64_t count, std::vector<std::byte>& block);
