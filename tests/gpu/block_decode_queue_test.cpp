// The queue that decodes the levels of a texture on every core against DecodeBlocks of each level
// alone: the same texels, whatever the order in which the worker threads finish.
#include "gpu/bc_decode.h"
#include "gpu/block_decode_queue.h"
#include "support/failing_allocations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

namespace {

using gpu::Format;

std::vector<std::uint8_t> RandomBytes(std::size_t count, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(count);
    for (std::uint8_t& byte : bytes) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        byte = static_cast<std::uint8_t>(seed >> 11);
    }
    return bytes;
}

struct Level {
    Format format;
    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::uint8_t> blocks;
};

Level MakeLevel(Format format, std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    const std::size_t blocks = static_cast<std::size_t>((width + 3) / 4) * ((height + 3) / 4);
    return {format, width, height, RandomBytes(blocks * gpu::BlockBytes(format), seed)};
}

std::vector<std::uint8_t> DecodeAlone(const Level& level) {
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(gpu::DecodedTexelBytes(level.format)) * level.width *
                                     level.height);
    EXPECT_TRUE(gpu::DecodeBlocks(level.format, level.blocks.data(), level.blocks.size(), level.width, level.height,
                                  texels.data()));
    return texels;
}

// Mip chains of several faces (so buffers are handed back and reused), sizes that are not
// multiples of four, and formats of every texel size.
TEST(BlockDecodeQueue, EveryImageEqualsItsDecodeAlone) {
    const struct {
        Format format;
        std::uint32_t width, height, faces;
    } cases[] = {
        {Format::BC7_UNorm, 512, 512, 6}, {Format::BC7_UNorm, 1000, 36, 2}, {Format::BC1_UNorm, 130, 66, 3},
        {Format::BC4_SNorm, 64, 64, 1},   {Format::BC5_UNorm, 21, 9, 2},    {Format::BC6H_UF16, 40, 40, 2},
    };
    std::uint32_t seed = 99;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(c.format) << ", " << c.width << " x "
                                        << c.height);
        std::vector<Level> levels;
        for (std::uint32_t face = 0; face < c.faces; ++face) {
            for (std::uint32_t w = c.width, h = c.height;; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) {
                levels.push_back(MakeLevel(c.format, w, h, ++seed));
                if (w == 1 && h == 1) {
                    break;
                }
            }
        }
        std::vector<gpu::BlockDecodeQueue::Image> images;
        for (const Level& level : levels) {
            images.push_back({level.format, level.blocks.data(), level.width, level.height});
        }
        gpu::BlockDecodeQueue queue(images);
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const std::vector<std::uint8_t> expected = DecodeAlone(levels[i]);
            const std::uint8_t* texels = queue.Wait(i);
            ASSERT_NE(texels, nullptr);
            ASSERT_EQ(std::vector<std::uint8_t>(texels, texels + expected.size()), expected) << "image " << i;
            queue.Release(i);
        }
    }
}

// A queue dropped before its images are taken stops its workers and frees what it holds.
TEST(BlockDecodeQueue, EndsWithImagesNotTaken) {
    const Level level = MakeLevel(Format::BC7_UNorm, 1024, 1024, 5);
    std::vector<gpu::BlockDecodeQueue::Image> images(8, {level.format, level.blocks.data(), 1024, 1024});
    {
        gpu::BlockDecodeQueue queue(images);
        ASSERT_NE(queue.Wait(0), nullptr);
    }
    gpu::BlockDecodeQueue untouched(images);
}

// A worker that gets no memory for an image must not end the process: the caller waiting for the
// image meets the failure, as it would have decoding the image itself, and for every image after it.
TEST(BlockDecodeQueue, AWorkersAllocationFailureReachesTheWaitingCaller) {
    const Level level = MakeLevel(Format::BC1_UNorm, 256, 256, 11);
    std::vector<gpu::BlockDecodeQueue::Image> images(4, {level.format, level.blocks.data(), 256, 256});
    if (!testing_support::FailingArrayAllocations::Available()) {
        GTEST_SKIP() << "the allocator cannot be replaced in this build";
    }
    testing_support::FailingArrayAllocations failing(1024, testing_support::FailingThreads::OtherThanTheCreator);
    gpu::BlockDecodeQueue queue(images);
    // The workers start at once; this thread takes no run until one of them has failed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (failing.Failures() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(failing.Failures(), 0) << "no worker allocated";
    EXPECT_THROW(queue.Wait(0), std::bad_alloc);
    EXPECT_THROW(queue.Wait(0), std::bad_alloc) << "again, as the image is still not whole";
    EXPECT_FALSE(failing.FailedOnTheCreator());
}

} // namespace
