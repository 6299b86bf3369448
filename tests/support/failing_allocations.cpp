/*
 * Replaces the global array operator new with one that asks ShouldFail before allocating.
 * Constructing a FailingArrayAllocations stores the size limit, the thread choice and the creating
 * thread's id in shared atomics, which ShouldFail reads on whichever thread allocates. Destroying
 * it restores the limit that stands for no failures.
 */
#include "support/failing_allocations.h"

#include <atomic>
#include <limits>
#include <new>

namespace {

constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

std::atomic<std::size_t> g_failFrom{kNever};
std::atomic<bool> g_onlyOtherThreads{false};
std::atomic<std::thread::id> g_creator{};
std::atomic<int> g_failures{0};
std::atomic<bool> g_failedOnCreator{false};

// Answering true also records the failure, so it must be asked once per allocation. A size equal
// to the limit fails: with 1000, 999 passes and 1000 does not.
bool ShouldFail(std::size_t size) {
    if (size < g_failFrom.load()) {
        return false;
    }
    const bool onCreator = std::this_thread::get_id() == g_creator.load();
    if (g_onlyOtherThreads.load() && onCreator) {
        return false;
    }
    g_failedOnCreator = g_failedOnCreator.load() || onCreator;
    ++g_failures;
    return true;
}

} // namespace

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FAILING_ALLOCATIONS_UNAVAILABLE 1
#endif
#endif

#ifndef FAILING_ALLOCATIONS_UNAVAILABLE
// Plain operator new beneath, so the library's operator delete[] frees it.
void* operator new[](std::size_t size) {
    if (ShouldFail(size)) {
        throw std::bad_alloc();
    }
    return ::operator new(size);
}
#endif

namespace testing_support {

bool FailingArrayAllocations::Available() {
#ifdef FAILING_ALLOCATIONS_UNAVAILABLE
    // ThreadSanitizer's run-time library defines operator new[] itself and allows no other.
    static_cast<void>(&ShouldFail);
    return false;
#else
    return true;
#endif
}

FailingArrayAllocations::FailingArrayAllocations(std::size_t bytes, FailingThreads threads) {
    g_failures = 0;
    g_failedOnCreator = false;
    g_creator = std::this_thread::get_id();
    g_onlyOtherThreads = threads == FailingThreads::OtherThanTheCreator;
    // Written last because it arms the failures; the counters and thread choice must be ready
    // before another thread can see the new limit.
    g_failFrom = bytes;
}

FailingArrayAllocations::~FailingArrayAllocations() { g_failFrom = kNever; }

int FailingArrayAllocations::Failures() const { return g_failures.load(); }

bool FailingArrayAllocations::FailedOnTheCreator() const { return g_failedOnCreator.load(); }

} // namespace testing_support
