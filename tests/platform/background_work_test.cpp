// Built twice: with the threads of the desktop builds (WORK_ON_A_THREAD 1) and with the browser's
// single thread (0), whose file compiles here as well.
#include "platform/background_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <optional>
#include <thread>

namespace {

struct Record {
    std::atomic<int> runs{0};
    std::thread::id ranOn;
};

std::function<void()> Counted(Record& record) {
    return [&record] {
        // Slow enough that a Wait that did not wait would be seen.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        record.ranOn = std::this_thread::get_id();
        ++record.runs;
    };
}

TEST(BackgroundWork, WaitReturnsOnceTheWorkRanExactlyOnce) {
    Record record;
    platform::BackgroundWork work(Counted(record));
    work.Wait();
    EXPECT_EQ(record.runs, 1);
    work.Wait();
    EXPECT_EQ(record.runs, 1);
#if WORK_ON_A_THREAD
    EXPECT_NE(record.ranOn, std::this_thread::get_id()) << "on a thread of its own";
#else
    EXPECT_EQ(record.ranOn, std::this_thread::get_id()) << "run by Wait";
#endif
}

TEST(BackgroundWork, TheEndWaitsForWorkNeverWaitedFor) {
    Record record;
    {
        platform::BackgroundWork work(Counted(record));
#if !WORK_ON_A_THREAD
        EXPECT_EQ(record.runs, 0) << "nothing runs before it is waited for";
#endif
    }
    EXPECT_EQ(record.runs, 1);
}

// The work's failure (an allocation that found no memory) reaches the thread that waits, as if the
// work had run there; a destructor that never waited drops it instead of ending the process.
TEST(BackgroundWork, AFailureOfTheWorkIsThrownByWait) {
    platform::BackgroundWork failed([] { throw std::bad_alloc(); });
    EXPECT_THROW(failed.Wait(), std::bad_alloc);
    EXPECT_NO_THROW(failed.Wait()) << "once";
    {
        platform::BackgroundWork neverWaitedFor([] { throw std::bad_alloc(); });
    }
}

} // namespace
