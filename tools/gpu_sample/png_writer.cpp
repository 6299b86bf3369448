/*
 * Encodes an RGBA image as a PNG through libpng, working on a copy of the pixels so that the
 * caller's image keeps its alpha.
 */
#include "png_writer.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

bool WritePng(const std::string& path, const gpu::Image& image) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns nonzero and leads
    // to the cleanup.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A window shows the back buffer without its alpha channel; so does the picture.
    std::vector<std::uint8_t> opaque = image.pixels;
    // Alpha is the fourth byte of each pixel: indices 3, 7, 11.
    for (std::size_t i = 3; i < opaque.size(); i += 4) {
        opaque[i] = 255;
    }
    std::vector<png_bytep> rows(image.height);
    for (png_uint_32 y = 0; y < image.height; ++y) {
        rows[y] = opaque.data() + static_cast<std::size_t>(y) * image.width * 4;
    }
    // libpng keeps these pointers into opaque, so both vectors must outlive png_write_png.
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may fail to reach the disk only here.
    return std::fclose(file) == 0;
}
