#pragma once

// BC7 blocks of one solid colour, for cube maps whose sampled colours a test can predict.
#include <array>
#include <cstdint>
#include <string>

namespace testing_support {

// A mode-6 block whose two endpoints are both (red, green, blue, alpha): every texel decodes to that
// colour. Mode 6 stores 7 bits per channel and endpoint plus one shared low bit per endpoint, so the
// four values must all be even (or all odd).
inline std::string SolidBc7Block(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                 std::uint8_t alpha) {
    std::array<std::uint8_t, 16> block{};
    std::size_t bit = 0;
    const auto put = [&](std::uint32_t value, std::size_t bits) {
        for (std::size_t i = 0; i < bits; ++i, ++bit) {
            if ((value >> i) & 1u) {
                block[bit / 8] = static_cast<std::uint8_t>(block[bit / 8] | (1u << (bit % 8)));
            }
        }
    };
    put(1u << 6, 7); // mode 6
    for (std::uint8_t channel : {red, green, blue, alpha}) {
        put(channel >> 1, 7); // endpoint 0
        put(channel >> 1, 7); // endpoint 1
    }
    put(red & 1u, 1); // shared low bits of endpoints 0 and 1
    put(red & 1u, 1);
    return std::string(block.begin(), block.end());
}

} // namespace testing_support
