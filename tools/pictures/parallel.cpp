/*
 * Spreads numbered work over threads that draw from one atomic counter, and returns once all have
 * joined.
 */
#include "parallel.h"

#include <atomic>
#include <thread>
#include <vector>

namespace pictures {

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body) {
    // hardware_concurrency may return 0.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>(cores, count);
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            body(i);
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works as well.
    for (std::size_t t = 1; t < threads; ++t) {
        pool.emplace_back(worker);
    }
    worker();
    for (std::thread& thread : pool) {
        thread.join();
    }
}

} // namespace pictures
