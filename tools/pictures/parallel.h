#pragma once

#include <cstddef>
#include <functional>

namespace pictures {

// Runs body(i) for every i in [0, count) on all cores. Work items are handed out in order from a
// shared counter; each item must write only its own outputs, so the result never depends on how
// the items were spread over the threads.
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body);

} // namespace pictures
