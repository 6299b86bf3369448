#include "platform/background_work.h"

#include <utility>

namespace platform {

// The page's module is built without threads (starting one would abort it): the work runs when it
// is waited for.
BackgroundWork::BackgroundWork(std::function<void()> work) : m_work(std::move(work)) {}

BackgroundWork::~BackgroundWork() {
    Wait();
}

void BackgroundWork::Wait() {
    if (m_work) {
        std::exchange(m_work, nullptr)();
    }
}

} // namespace platform
