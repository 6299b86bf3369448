/*
 * Turns a list of named byte strings into a ZIP held in memory, using libzip. BuildZip opens an
 * archive over a growable memory source, AddEntry registers each entry, and zip_close does the
 * compressing and writes into that source, from which the finished bytes are read back. The
 * entries' bytes are lent to libzip rather than copied, so they must stay unchanged until
 * zip_close returns.
 */
#include "zip_pack.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>

namespace pack {
namespace {

// 2020-01-01 00:00:00 UTC: every entry carries this time so that builds are reproducible.
constexpr time_t kFixedTime = 1577836800;

std::string ErrorText(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    // The message belongs to the error object, so it is copied into the string before
    // zip_error_fini releases it.
    zip_error_fini(error);
    return text;
}

// Every viewer downloads the archive, and it is packed once: deflate at its slowest, smallest level.
constexpr zip_uint32_t kBestDeflateLevel = 9;

bool AddEntry(zip_t* archive, const ZipEntry& entry, std::string& error) {
    zip_int64_t index = -1;
    if (!entry.name.empty() && entry.name.back() == '/') {
        index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
        // The final 0 leaves ownership of the buffer with the caller: libzip neither copies nor
        // frees it.
        zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        if (source == nullptr) {
            error = zip_strerror(archive);
            return false;
        }
        // With ZIP_FL_OVERWRITE a repeated file name replaces the earlier entry instead of
        // failing.
        index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // The archive owns the source only after a successful add; on failure it must be freed
            // here.
            zip_source_free(source);
        } else if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kBestDeflateLevel) < 0) {
            index = -1;
        }
    }
    // A negative index stops the test before the cast could turn it into a huge unsigned one.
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
        // A failed zip_close leaves the archive open, so its error text can still be read and it
        // must then be discarded.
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
        // Clamping keeps a failed tell (-1) from becoming an enormous length; the next line then
        // reports the failure.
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

} // namespace pack
