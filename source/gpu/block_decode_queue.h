#pragma once

#include "gpu/format.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace gpu {

// Decodes many block-compressed images (the faces and levels of one texture) on every core at once
// and hands each back as soon as it is whole, so the caller can upload one image while the next
// ones are being decoded. The work is cut into runs of block rows, taken in image order, so the
// first images are ready first. Each texel comes from the same per-block decode as DecodeBlocks,
// whatever the split.
//
// Decoding runs ahead of the caller by at most two of the largest images, and released buffers are
// reused: fresh memory costs a page fault per page on first touch, which on some machines costs
// far more than the decode that fills it.
class BlockDecodeQueue {
public:
    struct Image {
        Format format;
        const std::uint8_t* blocks; // tightly packed rows of blocks, checked by the caller
        std::uint32_t width;
        std::uint32_t height;
    };

    // Starts decoding at once. Every image must be of a format DecodeBlocks handles.
    explicit BlockDecodeQueue(std::vector<Image> images);
    // Stops the workers; images not yet decoded are dropped.
    ~BlockDecodeQueue();
    BlockDecodeQueue(const BlockDecodeQueue&) = delete;
    BlockDecodeQueue& operator=(const BlockDecodeQueue&) = delete;

    // The decoded texels of image `index` (DecodedTexelBytes per texel, tightly packed), decoding
    // on this thread too while it waits. Images are waited for and released in order, each once.
    // A failure of a worker (no memory for an image) is thrown here, to the caller, as if this
    // thread had met it: then and for every image not yet whole, as the workers stop at it.
    const std::uint8_t* Wait(std::size_t index);
    // Hands the buffer of image `index` back once the caller is done with its texels.
    void Release(std::size_t index);

private:
    struct Run {
        std::size_t image;
        std::uint32_t firstRow;
        std::uint32_t endRow;
    };
    using Buffer = std::unique_ptr<std::uint8_t[]>;

    // Takes the next run if it is within reach of the caller (giving its image a buffer when it
    // is the image's first); false when none can be taken now. Needs the lock.
    bool TakeRun(std::size_t& taken);
    void DecodeRun(std::size_t taken);
    // Decodes one run with the lock let go meanwhile, or, when no run can be taken, waits for a
    // change. Needs the lock, and holds it again on return; callers loop until what they wait for.
    void DecodeOrWait(std::unique_lock<std::mutex>& lock);
    void Work();

    std::vector<Image> m_images;
    std::vector<std::size_t> m_imageBytes;
    std::vector<std::size_t> m_runsLeft; // per image
    std::vector<Buffer> m_texels;        // per image, while it is decoded and used
    std::vector<Buffer> m_spare;         // released buffers, with their sizes in m_spareBytes
    std::vector<std::size_t> m_spareBytes;
    std::vector<Run> m_runs;
    std::size_t m_nextRun = 0;
    std::size_t m_released = 0; // images handed back, all below this index
    std::size_t m_aheadBytes = 0; // how far decoding may run ahead of the caller
    bool m_stop = false;
    std::exception_ptr m_failure; // the first worker's failure; the workers stop at it
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::thread> m_workers;
};

} // namespace gpu
