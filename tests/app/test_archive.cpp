/*
 * Edits a private copy of the built archive with libzip and keeps the result in memory, so that
 * tests can start the demo with entries missing or broken while the packed file in the build
 * folder stays unchanged.
 */
#include "test_archive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <zip.h>

namespace app_testing {

EditedArchive::EditedArchive(const std::map<std::string, std::optional<std::string>>& edits) {
    namespace fs = std::filesystem;
    const char* build = std::getenv("DEMO_BUILD_DIR");
    if (build == nullptr) {
        throw std::runtime_error("DEMO_BUILD_DIR is not set (run the tests through ctest)");
    }
    std::string pattern = (fs::temp_directory_path() / "demo-archive-XXXXXX").string();
    // mkdtemp writes the final name into pattern, which is the folder's path from here on.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no temporary folder");
    }
    const fs::path copy = fs::path(pattern) / "archive.zip";
    fs::copy_file(fs::path(build) / "orvane-alpha.zip", copy);

    int error = 0;
    zip_t* archive = zip_open(copy.c_str(), 0, &error);
    if (archive == nullptr) {
        throw std::runtime_error("cannot open the packed archive");
    }
    // The replacement texts must live until the archive is written.
    std::vector<std::string> contents;
    // libzip keeps pointers to these texts and reads them in zip_close. If the vector grew, a
    // short string such as "TGA?", stored inside its string object, would move and leave its
    // pointer dangling.
    contents.reserve(edits.size());
    for (const auto& [entry, content] : edits) {
        const zip_int64_t index = zip_name_locate(archive, entry.c_str(), 0);
        if (!content) {
            if (index >= 0) {
                zip_delete(archive, static_cast<zip_uint64_t>(index));
            }
            continue;
        }
        contents.push_back(*content);
        zip_source_t* source = zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0);
        // On success the archive owns the source; on failure it must be freed here. An entry that
        // does not exist yet is added.
        if (source == nullptr || zip_file_add(archive, entry.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            throw std::runtime_error("cannot replace " + entry);
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write the edited archive");
    }
    std::ifstream file(copy, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    m_bytes.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        m_bytes[i] = static_cast<std::byte>(bytes[i]);
    }
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
}

} // namespace app_testing
