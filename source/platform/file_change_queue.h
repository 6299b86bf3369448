#pragma once

#include <deque>
#include <string>

namespace platform {

// The changes a file watcher has seen and the message pump has not taken yet, in the order seen;
// what every backend of file_watch.h keeps between TakeFileChange calls.
class FileChangeQueue {
public:
    void Push(std::string path) { m_pending.push_back(std::move(path)); }
    bool Empty() const { return m_pending.empty(); }
    void Clear() { m_pending.clear(); }

    // The oldest change, or null when none waits. The text stays valid until the next Take.
    const char* Take() {
        if (m_pending.empty()) {
            return nullptr;
        }
        m_taken = std::move(m_pending.front());
        m_pending.pop_front();
        return m_taken.c_str();
    }

private:
    std::deque<std::string> m_pending;
    std::string m_taken;
};

} // namespace platform
