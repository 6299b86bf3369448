#pragma once

#include "assets/byte_source.h"

#include <cstdio>
#include <string>

struct PHYSFS_File;

// A file of the mounted archive, open for reading while the object lives.
class ArchiveByteSource final : public ByteSource {
public:
    explicit ArchiveByteSource(const std::string& path);
    ~ArchiveByteSource() override;
    ArchiveByteSource(const ArchiveByteSource&) = delete;
    ArchiveByteSource& operator=(const ArchiveByteSource&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    std::size_t Read(std::span<std::byte> target) override;
    std::optional<std::uint64_t> Remaining() const override;

private:
    PHYSFS_File* m_file = nullptr;
};

// A file on disk, relative to the working directory, read as raw bytes.
class DiskByteSource final : public ByteSource {
public:
    explicit DiskByteSource(const std::string& path);
    ~DiskByteSource() override;
    DiskByteSource(const DiskByteSource&) = delete;
    DiskByteSource& operator=(const DiskByteSource&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    std::size_t Read(std::span<std::byte> target) override;
    std::optional<std::uint64_t> Remaining() const override;
    // Closes the file now; false when closing fails.
    bool Close();

private:
    std::FILE* m_file = nullptr;
    std::optional<std::uint64_t> m_remaining;
};
