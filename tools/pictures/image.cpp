/*
 * Turns 8-bit RGBA pictures into TGA or PNG bytes in memory and puts finished bytes on disk.
 * Callers draw through Set, which rounds each channel to a byte; the encoders read the finished
 * picture and return a vector, and the writer compares that with the file already there before
 * replacing it.
 */
#include "image.h"

#include "png_file.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pictures {

std::uint8_t ToByte(double v) {
    // Adding a half before floor rounds to nearest: 0.5 becomes 127.5, then 128. The clamp must
    // come before the cast, since converting a double outside the byte range is undefined.
    const double scaled = std::floor(v * 255.0 + 0.5);
    return static_cast<std::uint8_t>(scaled < 0 ? 0 : (scaled > 255 ? 255 : scaled));
}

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
    // Each side is stored low byte first in two bytes, so 1024 becomes 0, 4; sides must stay below
    // 65536.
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
            // TGA keeps blue first, so red and blue change places.
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            out.push_back(p[3]);
        }
    }
    // TGA 2.0 footer: no extension area, no developer directory, then the signature.
    const char signature[] = "TRUEVISION-XFILE.";
    // Eight zero bytes for the two offsets and 18 for the signature make the 26 reserved above.
    out.insert(out.end(), 8, 0);
    out.insert(out.end(), signature, signature + sizeof(signature));  // includes the closing zero
    return out;
}

std::vector<std::uint8_t> EncodePng(const Image& image) {
    bool opaque = true;
    // Starts at the first alpha byte and steps by whole texels; a single value below 255 keeps the
    // alpha channel.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        opaque = opaque && image.rgba[i] == 255;
    }
    std::vector<std::uint8_t> out =
        png_file::Encode({image.rgba.data(), image.width, image.height, 4},
                         opaque ? png_file::Channels::Colour : png_file::Channels::ColourAndAlpha,
                         png_file::Compression::Default);
    if (out.empty()) {
        throw std::runtime_error("PNG encoding failed");
    }
    return out;
}

void WriteFileIfChanged(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    // Comparing sizes first spares reading a file that cannot match. With the error code, a failed
    // query does not throw but leads on to the write.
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
        // The inner scope closes the stream, and so flushes it, before the rename below.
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
