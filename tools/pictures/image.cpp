/*
 * Holds pictures as RGBA bytes and turns them into the bytes of TGA and PNG files, which reach the
 * disk only when they differ from what is already there. Colour arrives as doubles through Set and
 * ToByte; the encoders read the finished pixels back through At and return a byte vector without
 * touching the disk. Failures in PNG encoding or in writing surface as exceptions.
 */
#include "image.h"

#include <png.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pictures {

// Adding 0.5 before the floor rounds to the nearest step: 0.5 gives 128.0 and so 128. The clamp
// comes before the cast, so 1.2 ends at 255 instead of wrapping.
std::uint8_t ToByte(double v) {
    const double scaled = std::floor(v * 255.0 + 0.5);
    return static_cast<std::uint8_t>(scaled < 0 ? 0 : (scaled > 255 ? 255 : scaled));
}

// The caller must keep x and y inside the picture, as At does no range check.
void Image::Set(int x, int y, double r, double g, double b, double a) {
    std::uint8_t* p = At(x, y);
    p[0] = ToByte(r);
    p[1] = ToByte(g);
    p[2] = ToByte(b);
    p[3] = ToByte(a);
}

std::vector<std::uint8_t> EncodeTga(const Image& image) {
    std::vector<std::uint8_t> out(18, 0);
    out[2] = 2;  // uncompressed true colour
    // Sizes are stored as 16 bits, low byte first: a width of 1024 becomes the bytes 0 and 4. A
    // side must therefore not exceed 65535.
    out[12] = static_cast<std::uint8_t>(image.width & 0xFF);
    out[13] = static_cast<std::uint8_t>(image.width >> 8);
    out[14] = static_cast<std::uint8_t>(image.height & 0xFF);
    out[15] = static_cast<std::uint8_t>(image.height >> 8);
    out[16] = 32;
    out[17] = 0x08;  // 8 alpha bits, bottom-left origin
    out.reserve(out.size() + image.rgba.size() + 26);
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.At(x, y);
            // TGA stores blue first, so red and blue trade places.
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            out.push_back(p[3]);
        }
    }
    // TGA 2.0 footer: no extension area, no developer directory, then the signature.
    const char signature[] = "TRUEVISION-XFILE.";
    out.insert(out.end(), 8, 0);
    out.insert(out.end(), signature, signature + sizeof(signature));  // includes the closing zero
    return out;
}

namespace {

void AppendPngData(png_structp png, png_bytep data, png_size_t length) {
    // The io pointer is the vector WritePng registers, so the file grows in memory as libpng emits
    // it.
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// libpng reports errors by jumping back here; nothing that lives across the jump is changed
// after it, so the jump cannot leave stale values behind.
bool WritePng(png_structp png, png_infop info, const Image* image, int channels, std::vector<std::uint8_t>* out) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, out, AppendPngData, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width), static_cast<png_uint_32>(image->height), 8,
                 channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    // Four bytes per pixel are enough for either channel count; with three, the tail of the row
    // stays unused.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image->width) * 4);
    for (int y = 0; y < image->height; ++y) {
        std::size_t n = 0;
        for (int x = 0; x < image->width; ++x) {
            const std::uint8_t* p = image->At(x, y);
            for (int c = 0; c < channels; ++c) {
                row[n++] = p[c];
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const Image& image) {
    bool opaque = true;
    // Alpha sits at every fourth byte from index 3; one value below 255 is enough to select RGBA.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        opaque = opaque && image.rgba[i] == 255;
    }
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("cannot start the PNG encoder");
    }
    const bool written = WritePng(png, info, &image, opaque ? 3 : 4, &out);
    // Freed before the result is tested, so the failure path releases the structures too.
    png_destroy_write_struct(&png, &info);
    if (!written) {
        throw std::runtime_error("PNG encoding failed");
    }
    return out;
}

void WriteFileIfChanged(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    // The sizes are compared first, so the old file is read only when they match.
    if (std::filesystem::exists(path, error) && std::filesystem::file_size(path, error) == bytes.size()) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old == bytes) {
            return;
        }
    }
    std::filesystem::create_directories(path.parent_path());
    // Write beside the target and rename, so a reader never sees half a file.
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        // The end of this block closes the stream, which flushes it, before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            throw std::runtime_error("cannot write " + temp.string());
        }
    }
    std::filesystem::rename(temp, path);
}

void WriteFileIfChanged(const std::filesystem::path& path, const std::string& text) {
    WriteFileIfChanged(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

} // namespace pictures
