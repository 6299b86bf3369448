#include "archive/archive.h"

#include "platform/resources.h"

#include <physfs.h>

#include <stdexcept>

void Mount() {
    // PhysicsFS is started even when there is nothing to mount: its file calls crash on an
    // uninitialised library, and the readers must be able to find their files missing.
    if (PHYSFS_isInit() == 0 && PHYSFS_init(nullptr) == 0) {
        return;
    }
    const auto resource = platform::FindResource(platform::kArchiveResourceId);
    if (!resource || resource->data() == nullptr) {
        return;
    }
    MountArchiveBytes(*resource);
}

bool MountArchiveBytes(std::span<const std::byte> archive) {
    if (PHYSFS_isInit() == 0 && PHYSFS_init(nullptr) == 0) {
        return false;
    }
    // In place: PhysicsFS reads the bytes where they are and never frees them.
    return PHYSFS_mountMemory(archive.data(), archive.size(), nullptr, kArchiveName, "/", 1) != 0;
}

std::string ReadArchiveFile(const std::string& path) {
    PHYSFS_File* file = PHYSFS_openRead(path.c_str());
    if (file == nullptr) {
        throw std::runtime_error("Failed to open file: " + path);
    }
    const PHYSFS_sint64 length = PHYSFS_fileLength(file);
    if (length < 0) {
        PHYSFS_close(file);
        throw std::runtime_error("Failed to get file size");
    }
    std::string contents;
    try {
        contents.resize(static_cast<std::size_t>(length));
    } catch (...) {
        PHYSFS_close(file);
        throw;
    }
    const PHYSFS_sint64 read = PHYSFS_readBytes(file, contents.data(), static_cast<PHYSFS_uint64>(length));
    PHYSFS_close(file);
    if (read != length) {
        throw std::runtime_error("Failed to read file completely");
    }
    return contents;
}

bool MountFolderOverArchive(const std::string& folder, const char* mountPoint) {
    // In front of the archive on the search path (not appended), so that its files win.
    return PHYSFS_isInit() != 0 && PHYSFS_mount(folder.c_str(), mountPoint, 0) != 0;
}

void UnmountArchive() {
    // PhysicsFS crashes when asked to unmount before it was started (or after a failed start).
    if (PHYSFS_isInit() == 0) {
        return;
    }
    PHYSFS_unmount(kArchiveName);
    PHYSFS_deinit();
}
