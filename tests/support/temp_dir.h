/*
 * Gives a test a private working directory, then returns to the former one and deletes the new one
 * with its contents. The working directory belongs to the whole process, so nested objects must be
 * destroyed in reverse order.
 */
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace testing_support {

// A fresh, empty directory that becomes the working directory while the object lives.
class ScopedWorkingDirectory {
public:
    ScopedWorkingDirectory() : m_previous(std::filesystem::current_path()) {
        m_path = MakeFreshDirectory();
        std::filesystem::current_path(m_path);
    }
    ~ScopedWorkingDirectory() {
        // Leaves the directory before deleting it, as Windows does not remove a process's current
        // directory.
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    static std::filesystem::path MakeFreshDirectory() {
#ifdef _WIN32
        // No mkdtemp on Windows: random names until one is new.
        std::random_device random;
        for (;;) {
            const std::filesystem::path path =
                std::filesystem::temp_directory_path() / ("demo-test-" + std::to_string(random()));
            // Returns false for a directory that already exists, so the loop tries another name.
            if (std::filesystem::create_directory(path)) {
                return path;
            }
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "demo-test-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why pattern is a writable
        // string.
        return ::mkdtemp(pattern.data());
#endif
    }

    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};

} // namespace testing_support
