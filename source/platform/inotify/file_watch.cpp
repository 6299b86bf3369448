// Watching files with inotify: the folders that hold the watched files are watched (a file watched
// by itself would be lost when a save renames another file over it), and events that name a
// watched file become changes.
#include "platform/file_watch.h"

#include "platform/file_change_queue.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <sys/inotify.h>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// A write that ends, a file renamed into the folder (an editor's save over the old file), and a
// file removed or renamed away (what stood behind it counts again).
constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;

struct Watcher {
    int descriptor = -1;
    // Per folder watch: the file names in it that stand for a watched path.
    std::map<int, std::multimap<std::string, std::string>> names;
    FileChangeQueue pending;

    void Close() {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        descriptor = -1;
        names.clear();
        pending.Clear();
    }
};

Watcher& TheWatcher() {
    static Watcher watcher;
    return watcher;
}

// Watches `file`'s folder and records that changes of its name there stand for `path`.
void WatchIn(Watcher& watcher, const fs::path& file, const std::string& path) {
    fs::path folder = file.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const int watch = inotify_add_watch(watcher.descriptor, folder.c_str(), kEvents | IN_ONLYDIR);
    if (watch >= 0) {
        watcher.names[watch].emplace(file.filename().string(), path);
    }
}

// Moves what the kernel has queued into the pending list, without waiting.
void ReadEvents(Watcher& watcher) {
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t got = ::read(watcher.descriptor, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof(inotify_event);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            const auto folder = watcher.names.find(event.wd);
            if (folder == watcher.names.end() || event.len == 0) {
                continue;
            }
            const auto [first, last] = folder->second.equal_range(name);
            for (auto entry = first; entry != last; ++entry) {
                watcher.pending.Push(entry->second);
            }
        }
    }
}

} // namespace

bool WatchFiles(const std::vector<std::string>& paths) {
    Watcher& watcher = TheWatcher();
    watcher.Close();
    if (paths.empty()) {
        return true;
    }
    watcher.descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watcher.descriptor < 0) {
        return false;
    }
    for (const std::string& path : paths) {
        WatchIn(watcher, fs::path(path), path);
        std::error_code error;
        if (fs::is_symlink(path, error)) {
            const fs::path target = fs::canonical(path, error);
            if (!error) {
                WatchIn(watcher, target, path);
            }
        }
    }
    return true;
}

void ReportFileOutcome(const std::string&, const std::string&) {}

const char* TakeFileChange() {
    Watcher& watcher = TheWatcher();
    if (watcher.descriptor < 0) {
        return nullptr;
    }
    if (watcher.pending.Empty()) {
        ReadEvents(watcher);
    }
    return watcher.pending.Take();
}

} // namespace platform
