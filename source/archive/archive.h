#pragma once

#include <cstddef>
#include <span>
#include <string>

// The virtual name under which the embedded archive is mounted at the root of the file system.
inline constexpr const char* kArchiveName = "orvane-alpha.pak";

// Starts PhysicsFS and mounts the executable's archive resource in place at "/". Silent on failure:
// the readers then report the missing files themselves.
void Mount();

// Mounts the given archive bytes (starting PhysicsFS if needed); they must outlive the mount.
// Returns whether the archive is mounted.
bool MountArchiveBytes(std::span<const std::byte> archive);

// The whole file at `path` in the archive. Throws std::runtime_error when the file cannot be opened,
// its size is unknown or it cannot be read completely.
std::string ReadArchiveFile(const std::string& path);

// Lays the folder `folder` (a path of the platform) over the archive at `mountPoint`: its files are
// read in place of the archive's files of the same path, the archive's others stay. False when it
// cannot be mounted (PhysicsFS not started, or no such folder).
bool MountFolderOverArchive(const std::string& folder, const char* mountPoint);

// Removes the archive from the search path and shuts PhysicsFS down.
void UnmountArchive();
