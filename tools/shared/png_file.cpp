/*
 * Compresses pixels to PNG bytes in memory with libpng, puts them on disk through a temporary
 * file, and reads PNG files back as RGBA. Write calls Encode first, so the disk is not touched
 * until the whole picture is compressed. Encode owns the libpng structures and buffers, while
 * EncodeInto makes the calls that may jump out on an error. An empty byte vector is how Encode
 * tells Write that it failed.
 */
#include "png_file.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace png_file {
namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The vector needs no flushing, but a null callback would make libpng fall back to its own flush,
// which takes the io pointer for a FILE.
void FlushNothing(png_structp) {}

void SetCompression(png_structp png, Compression compression) {
    switch (compression) {
    case Compression::Default:
        break;
    case Compression::Fast:
        // On the demo's star fields the Up filter with run-length matching is the cheapest setting
        // and still smaller than zlib's default search: on a 1280 x 720 frame, 26 ms and 763 kB
        // against 34 ms and 813 kB for Sub and Up with the default strategy at level 1, and 140 ms
        // and 697 kB for libpng's defaults (bench/capture).
        png_set_compression_level(png, 1);
        png_set_compression_strategy(png, Z_RLE);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        break;
    case Compression::Small:
        png_set_compression_level(png, 9);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        break;
    }
}

// libpng reports errors through longjmp; everything it may skip is plain data owned by the caller.
bool EncodeInto(png_structp png, png_infop info, const Pixels& pixels, Channels channels, Compression compression,
                std::vector<png_bytep>& rows, std::vector<std::uint8_t>& out) {
    // setjmp returns 0 on the first pass; a later libpng error lands here again with a nonzero
    // value.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, &out, AppendBytes, FlushNothing);
    SetCompression(png, compression);
    // Alpha requested for three-channel pixels still gives an RGB file, since there is none to
    // keep.
    const bool keepAlpha = channels == Channels::ColourAndAlpha && pixels.channels == 4;
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width), static_cast<png_uint_32>(pixels.height), 8,
                 keepAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // This comes after png_write_info because libpng needs the header's colour type to set up the
    // transformation.
    if (pixels.channels == 4 && !keepAlpha) {
        // The fourth byte of each pixel is dropped as it is written.
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    // Rows are packed: 1280 RGBA pixels take 5120 bytes, so row 2 starts at byte 10240.
    const std::size_t stride = static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.channels);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = const_cast<png_bytep>(pixels.data + y * stride);
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}

std::string Describe(const std::filesystem::path& path, const std::string& what) {
    return "cannot write " + path.string() + ": " + what;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

std::vector<std::uint8_t> Encode(const Pixels& pixels, Channels channels, Compression compression) {
    std::vector<std::uint8_t> out;
    if (pixels.data == nullptr || pixels.width <= 0 || pixels.height <= 0 ||
        (pixels.channels != 3 && pixels.channels != 4)) {
        return out;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        // Also covers the case where only the info structure failed; a null png is accepted.
        png_destroy_write_struct(&png, &info);
        return out;
    }
    // Allocated here and not in EncodeInto, where a longjmp would skip the vector's destructor.
    std::vector<png_bytep> rows(static_cast<std::size_t>(pixels.height));
    if (!EncodeInto(png, info, pixels, channels, compression, rows, out)) {
        // A failure midway leaves the bytes written so far, which must not pass for a finished
        // file.
        out.clear();
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

bool Write(const std::filesystem::path& path, const Pixels& pixels, Channels channels, Compression compression,
           std::string* error) {
    const std::vector<std::uint8_t> bytes = Encode(pixels, channels, compression);
    if (bytes.empty()) {
        *error = Describe(path, pixels.data == nullptr || pixels.width <= 0 || pixels.height <= 0
                                    ? "the picture is empty"
                                    : "the PNG encoder failed");
        return false;
    }
    // A name no reader of a sequence looks for; an interrupted tool leaves no torn picture.
    std::filesystem::path partial = path;
    // Appends to the whole name, so a.png becomes a.png.part in the same directory, and the rename
    // stays within one file system.
    partial += ".part";
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(partial.c_str(), "wb"));
    if (!file) {
        *error = Describe(path, std::strerror(errno));
        return false;
    }
    // Cleared so that a nonzero value afterwards comes from the write and not from an earlier
    // call.
    errno = 0;
    // The flush pushes out buffered bytes, so a full disk can show up here as well as at the
    // close.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
                         std::fflush(file.get()) == 0;
    // Saved before fclose, which may overwrite errno; the close's own error is used if the write
    // left none.
    int savedErrno = errno;
    // release() gives up ownership, so FileCloser does not close the file a second time.
    const bool closed = std::fclose(file.release()) == 0;
    if (savedErrno == 0) {
        savedErrno = errno;
    }
    if (!written || !closed) {
        std::remove(partial.c_str());
        *error = Describe(path, savedErrno != 0 ? std::strerror(savedErrno) : "the write failed");
        return false;
    }
    std::error_code renameError;
    // Replaces an existing file of that name; the error_code overload reports failure without
    // throwing.
    std::filesystem::rename(partial, path, renameError);
    if (renameError) {
        std::remove(partial.c_str());
        *error = Describe(path, renameError.message());
        return false;
    }
    return true;
}

bool Read(const std::filesystem::path& path, int* width, int* height, std::vector<std::uint8_t>* rgba) {
    png_image reader;
    // libpng's simplified API requires a zeroed structure with its version set before the first
    // call.
    std::memset(&reader, 0, sizeof reader);
    reader.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&reader, path.c_str()) == 0) {
        return false;
    }
    // Set after the begin call, which fills in the file's own format, and before PNG_IMAGE_SIZE,
    // which depends on it: 1280 x 720 needs 3686400 bytes.
    reader.format = PNG_FORMAT_RGBA;
    rgba->resize(PNG_IMAGE_SIZE(reader));
    // A row stride of 0 means packed rows. On failure the buffer has already been resized, while
    // width and height keep their old values.
    if (png_image_finish_read(&reader, nullptr, rgba->data(), 0, nullptr) == 0) {
        png_image_free(&reader);
        return false;
    }
    *width = static_cast<int>(reader.width);
    *height = static_cast<int>(reader.height);
    return true;
}

} // namespace png_file
