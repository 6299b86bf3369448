#include "zip_pack.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace pack {
namespace {

// 2020-01-01 00:00:00 UTC: every entry carries this time so that builds are reproducible.
constexpr time_t kFixedTime = 1577836800;

std::string ErrorText(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

bool AddEntry(zip_t* archive, const ZipEntry& entry, std::string& error) {
    zip_int64_t index = -1;
    if (!entry.name.empty() && entry.name.back() == '/') {
        index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        if (source == nullptr) {
            error = zip_strerror(archive);
            return false;
        }
        index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
        } else if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) < 0) {
            index = -1;
        }
    }
    if (index < 0 || zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), kFixedTime, 0) < 0) {
        error = entry.name + ": " + zip_strerror(archive);
        return false;
    }
    return true;
}

} // namespace

bool BuildZip(const std::vector<ZipEntry>& entries, std::string& archiveBytes, std::string& error) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    if (memory == nullptr) {
        error = ErrorText(&zipError);
        return false;
    }
    zip_source_keep(memory); // still needed after zip_close to read the result back
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &zipError);
    if (archive == nullptr) {
        error = ErrorText(&zipError);
        zip_source_free(memory);
        return false;
    }
    for (const ZipEntry& entry : entries) {
        if (!AddEntry(archive, entry, error)) {
            zip_discard(archive);
            zip_source_free(memory);
            return false;
        }
    }
    if (zip_close(archive) < 0) {
        error = zip_strerror(archive);
        zip_discard(archive);
        zip_source_free(memory);
        return false;
    }

    bool ok = zip_source_open(memory) == 0;
    if (ok) {
        zip_source_seek(memory, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(memory);
        zip_source_seek(memory, 0, SEEK_SET);
        archiveBytes.assign(static_cast<std::size_t>(std::max<zip_int64_t>(size, 0)), '\0');
        ok = size >= 0 && zip_source_read(memory, archiveBytes.data(), archiveBytes.size()) == size;
        zip_source_close(memory);
    }
    if (!ok) {
        error = "could not read back the archive";
    }
    zip_source_free(memory);
    return ok;
}

bool WriteZip(const std::filesystem::path& target, const std::vector<ZipEntry>& entries, std::string& error) {
    std::string bytes;
    if (!BuildZip(entries, bytes, error)) {
        return false;
    }
    const std::filesystem::path temporary = target.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code code;
    std::filesystem::rename(temporary, target, code);
    if (code) {
        error = "cannot rename to " + target.string() + ": " + code.message();
        return false;
    }
    return true;
}

std::vector<ZipEntry> CollectTree(const std::filesystem::path& root, const std::string& top) {
    std::vector<ZipEntry> entries;
    const std::filesystem::path start = root / top;
    if (!std::filesystem::is_directory(start)) {
        return entries;
    }
    entries.push_back({top + "/", {}});
    for (const auto& item : std::filesystem::recursive_directory_iterator(start)) {
        const std::string name = std::filesystem::relative(item.path(), root).generic_string();
        if (item.is_directory()) {
            entries.push_back({name + "/", {}});
        } else if (item.is_regular_file()) {
            std::ifstream in(item.path(), std::ios::binary);
            entries.push_back({name, std::string(std::istreambuf_iterator<char>(in), {})});
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });
    return entries;
}

} // namespace pack
