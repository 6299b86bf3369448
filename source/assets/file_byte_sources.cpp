/*
 * Two byte sources with the same interface, one over a PhysicsFS file and one over a C stdio file.
 * Each opens its file in the constructor and closes it in the destructor. Read hands the handle on
 * unchecked, so IsOpen must be true before it is called.
 */
#include "assets/file_byte_sources.h"

#include <algorithm>
#include <physfs.h>

ArchiveByteSource::ArchiveByteSource(const std::string& path) : m_file(PHYSFS_openRead(path.c_str())) {}

ArchiveByteSource::~ArchiveByteSource() {
    if (m_file != nullptr) {
        PHYSFS_close(m_file);
    }
}

std::size_t ArchiveByteSource::Read(std::span<std::byte> target) {
    // PhysicsFS reports a failed read as a negative count; it becomes 0 here, so callers see an
    // error as a short read.
    const PHYSFS_sint64 read = PHYSFS_readBytes(m_file, target.data(), target.size());
    return read > 0 ? static_cast<std::size_t>(read) : 0;
}

std::optional<std::uint64_t> ArchiveByteSource::Remaining() const {
    const PHYSFS_sint64 length = PHYSFS_fileLength(m_file);
    const PHYSFS_sint64 position = PHYSFS_tell(m_file);
    // PhysicsFS gives -1 for a length or position it cannot tell. The last test keeps the
    // subtraction from going negative.
    if (length < 0 || position < 0 || position > length) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(length - position);
}

DiskByteSource::DiskByteSource(const std::string& path) : m_file(std::fopen(path.c_str(), "rb")) {
    if (m_file == nullptr) {
        return;
    }
    // The size, when the file can tell it, bounds what a header may ask to read.
    if (std::fseek(m_file, 0, SEEK_END) == 0) {
        const long size = std::ftell(m_file);
        if (size >= 0 && std::fseek(m_file, 0, SEEK_SET) == 0) {
            m_remaining = static_cast<std::uint64_t>(size);
            return;
        }
    }
    // Reached when the size could not be found: m_remaining stays empty, meaning unknown.
    std::rewind(m_file);
}

DiskByteSource::~DiskByteSource() {
    Close();
}

std::size_t DiskByteSource::Read(std::span<std::byte> target) {
    const std::size_t read = std::fread(target.data(), 1, target.size(), m_file);
    // The clamp stops the unsigned count from wrapping if the file yields more than its measured
    // size.
    if (m_remaining) {
        *m_remaining -= std::min<std::uint64_t>(*m_remaining, read);
    }
    return read;
}

std::optional<std::uint64_t> DiskByteSource::Remaining() const {
    return m_remaining;
}

bool DiskByteSource::Close() {
    if (m_file == nullptr) {
        return true;
    }
    const bool closed = std::fclose(m_file) == 0;
    // Clearing the handle makes a later Close, including the destructor's, do nothing.
    m_file = nullptr;
    return closed;
}
