#include "gpu/block_decode_queue.h"

#include "gpu/bc_decode.h"

#include <algorithm>
#include <system_error>

namespace gpu {
namespace {

// Blocks per run: small enough that the first level of a 2048 x 2048 face splits over the cores
// and that a waiting caller never waits long for one run, large enough that taking a run costs
// nothing beside decoding it.
constexpr std::size_t kBlocksPerRun = 8192;

} // namespace

BlockDecodeQueue::BlockDecodeQueue(std::vector<Image> images)
    : m_images(std::move(images)), m_imageBytes(m_images.size()), m_runsLeft(m_images.size()),
      m_texels(m_images.size()) {
    std::size_t largest = 0;
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        const Image& image = m_images[i];
        const std::uint32_t blocksWide = std::max(1u, (image.width + 3) / 4);
        const std::uint32_t blocksHigh = (image.height + 3) / 4;
        const auto rowsPerRun = static_cast<std::uint32_t>(std::max<std::size_t>(1, kBlocksPerRun / blocksWide));
        for (std::uint32_t row = 0; row < blocksHigh; row += rowsPerRun) {
            m_runs.push_back({i, row, std::min(blocksHigh, row + rowsPerRun)});
            ++m_runsLeft[i];
        }
        m_imageBytes[i] = static_cast<std::size_t>(DecodedTexelBytes(image.format)) * image.width * image.height;
        largest = std::max(largest, m_imageBytes[i]);
    }
    m_aheadBytes = 2 * largest;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t workers = std::min<std::size_t>(cores, m_runs.size());
    for (std::size_t t = 0; t < workers; ++t) {
        try {
            m_workers.emplace_back(&BlockDecodeQueue::Work, this);
        } catch (const std::system_error&) {
            // No thread to be had: the waiting caller decodes what is left.
            break;
        }
    }
}

BlockDecodeQueue::~BlockDecodeQueue() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
}

bool BlockDecodeQueue::TakeRun(std::size_t& taken) {
    if (m_stop || m_nextRun == m_runs.size()) {
        return false;
    }
    const std::size_t image = m_runs[m_nextRun].image;
    if (image > m_released) {
        std::size_t ahead = 0;
        for (std::size_t i = m_released; i <= image; ++i) {
            ahead += m_imageBytes[i];
        }
        if (ahead > m_aheadBytes) {
            return false;
        }
    }
    if (!m_texels[image]) {
        // A released buffer of the same size if there is one: its pages are already in place.
        const auto spare = std::find(m_spareBytes.begin(), m_spareBytes.end(), m_imageBytes[image]);
        if (spare != m_spareBytes.end()) {
            const auto at = spare - m_spareBytes.begin();
            m_texels[image] = std::move(m_spare[static_cast<std::size_t>(at)]);
            m_spare.erase(m_spare.begin() + at);
            m_spareBytes.erase(spare);
        } else {
            // Not zero-filled: the decode writes every byte.
            m_texels[image].reset(new std::uint8_t[m_imageBytes[image]]);
        }
    }
    taken = m_nextRun++;
    return true;
}

void BlockDecodeQueue::DecodeRun(std::size_t taken) {
    const Run& run = m_runs[taken];
    const Image& image = m_images[run.image];
    std::uint8_t* texels = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        texels = m_texels[run.image].get();
    }
    DecodeBlockRows(image.format, image.blocks, image.width, image.height, run.firstRow, run.endRow, texels);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        --m_runsLeft[run.image];
    }
    m_changed.notify_all();
}

void BlockDecodeQueue::DecodeOrWait(std::unique_lock<std::mutex>& lock) {
    std::size_t taken = 0;
    if (TakeRun(taken)) {
        lock.unlock();
        DecodeRun(taken);
        lock.lock();
    } else {
        // Nothing within reach: the caller has yet to release an image, or the runs still
        // missing are on other threads.
        m_changed.wait(lock);
    }
}

void BlockDecodeQueue::Work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    try {
        while (!m_stop && m_nextRun != m_runs.size()) {
            DecodeOrWait(lock);
        }
    } catch (...) {
        // Leaving the thread with it would end the process: the waiting caller gets it instead.
        if (!lock.owns_lock()) {
            lock.lock();
        }
        if (!m_failure) {
            m_failure = std::current_exception();
        }
        m_stop = true;
        lock.unlock();
        m_changed.notify_all();
    }
}

const std::uint8_t* BlockDecodeQueue::Wait(std::size_t index) {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_runsLeft[index] != 0) {
        if (m_failure) {
            std::rethrow_exception(m_failure);
        }
        DecodeOrWait(lock);
    }
    return m_texels[index].get();
}

void BlockDecodeQueue::Release(std::size_t index) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_texels[index]) {
            m_spare.push_back(std::move(m_texels[index]));
            m_spareBytes.push_back(m_imageBytes[index]);
        }
        m_released = std::max(m_released, index + 1);
    }
    m_changed.notify_all();
}

} // namespace gpu
