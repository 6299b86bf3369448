#include "png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <png.h>
#include <system_error>
#include <vector>
#include <zlib.h>

namespace capture {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::string Describe(const std::filesystem::path& path, const std::string& what) {
    return "cannot write " + path.string() + ": " + what;
}

// libpng reports errors through longjmp; everything it may skip is plain data owned by the caller.
bool Encode(std::FILE* file, const gpu::Image& image, PngCompression compression) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    std::vector<png_bytep> rows(image.height);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    if (compression == PngCompression::Fast) {
        // On the demo's star fields the Up filter with run-length matching is the cheapest setting
        // and still smaller than zlib's default search: on a 1280 x 720 frame, 26 ms and 763 kB
        // against 34 ms and 813 kB for Sub and Up with the default strategy at level 1, and 140 ms
        // and 697 kB for libpng's defaults (bench/capture).
        png_set_compression_level(png, 1);
        png_set_compression_strategy(png, Z_RLE);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    } else {
        png_set_compression_level(png, 9);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    }
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The fourth byte of each pixel is dropped as it is written.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (png_uint_32 y = 0; y < image.height; ++y) {
        rows[y] = const_cast<png_bytep>(image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4);
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WritePng(const std::filesystem::path& path, const gpu::Image& image, PngCompression compression,
              std::string* error) {
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        *error = Describe(path, "the picture is empty");
        return false;
    }
    // A name no reader of the sequence looks for; an interrupted capture leaves no torn picture.
    std::filesystem::path partial = path;
    partial += ".part";
    FilePtr file(std::fopen(partial.c_str(), "wb"));
    if (!file) {
        *error = Describe(path, std::strerror(errno));
        return false;
    }
    errno = 0;
    const bool encoded = Encode(file.get(), image, compression);
    const bool flushed = std::fflush(file.get()) == 0 && std::ferror(file.get()) == 0;
    int savedErrno = errno;
    const bool closed = std::fclose(file.release()) == 0;
    if (savedErrno == 0) {
        savedErrno = errno;
    }
    if (!encoded || !flushed || !closed) {
        std::remove(partial.c_str());
        *error = Describe(path, savedErrno != 0 ? std::strerror(savedErrno) : "the PNG encoder failed");
        return false;
    }
    std::error_code renameError;
    std::filesystem::rename(partial, path, renameError);
    if (renameError) {
        std::remove(partial.c_str());
        *error = Describe(path, renameError.message());
        return false;
    }
    return true;
}

bool ReadPng(const std::filesystem::path& path, gpu::Image* image) {
    png_image reader;
    std::memset(&reader, 0, sizeof reader);
    reader.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&reader, path.c_str()) == 0) {
        return false;
    }
    reader.format = PNG_FORMAT_RGBA;
    image->width = reader.width;
    image->height = reader.height;
    image->pixels.resize(PNG_IMAGE_SIZE(reader));
    if (png_image_finish_read(&reader, nullptr, image->pixels.data(), 0, nullptr) == 0) {
        png_image_free(&reader);
        return false;
    }
    return true;
}

} // namespace capture
