#pragma once

// Allocation failures on demand, for the paths that must carry them to a caller. Linking
// failing_allocations.cpp replaces the global array operator new of the test program; outside a
// FailingArrayAllocations it allocates as usual.
#include <cstddef>
#include <thread>

namespace testing_support {

enum class FailingThreads { Any, OtherThanTheCreator };

// While it lives, every array allocation (new T[n]) of at least `bytes` bytes made on the chosen
// threads throws std::bad_alloc, as the allocator does when memory runs out. One at a time.
class FailingArrayAllocations {
public:
    FailingArrayAllocations(std::size_t bytes, FailingThreads threads);
    ~FailingArrayAllocations();
    FailingArrayAllocations(const FailingArrayAllocations&) = delete;
    FailingArrayAllocations& operator=(const FailingArrayAllocations&) = delete;

    // False where the allocator cannot be replaced (under ThreadSanitizer): nothing then fails.
    static bool Available();

    // How many allocations have failed so far, and whether one failed on the creating thread.
    int Failures() const;
    bool FailedOnTheCreator() const;
};

} // namespace testing_support
