// In the page, the debug editor stands in for files: it writes a shader's new text, or a file
// dropped onto the page, into the in-memory file system at the watched path and says so here; the
// change then arrives through the message pump as on the desktop. The editor learns which paths
// are watched, and how each change was taken, through the module's callbacks.
#include "platform/file_watch.h"

#include "platform/file_change_queue.h"

#include <emscripten/emscripten.h>

extern "C" void web_presence_wake();

// The editor's side: which paths are watched (a line each), and how a change was taken.
EM_JS(void, web_live_files_watched, (const char* list), {
    if (Module.onFilesWatched)
        Module.onFilesWatched(UTF8ToString(list));
});
EM_JS(void, web_live_file_outcome, (const char* path, const char* errors), {
    if (Module.onFileOutcome)
        Module.onFileOutcome(UTF8ToString(path), UTF8ToString(errors));
});

namespace platform {
namespace {

struct PageFiles {
    std::vector<std::string> watched;
    FileChangeQueue pending;
};

PageFiles& Files() {
    static PageFiles files;
    return files;
}

} // namespace

bool WatchFiles(const std::vector<std::string>& paths) {
    PageFiles& files = Files();
    files.watched = paths;
    files.pending.Clear();
    std::string list;
    for (const std::string& path : paths) {
        list += path;
        list += '\n';
    }
    // The editor shows the watched shaders and takes dropped files named like the others.
    web_live_files_watched(list.c_str());
    return true;
}

void ReportFileOutcome(const std::string& path, const std::string& errors) {
    web_live_file_outcome(path.c_str(), errors.c_str());
}

const char* TakeFileChange() {
    return Files().pending.Take();
}

} // namespace platform

// The editor wrote the watched file at `index` (its place in the list onFilesWatched gave). False
// for an index out of the list.
extern "C" EMSCRIPTEN_KEEPALIVE int web_live_file_written(int index) {
    platform::PageFiles& files = platform::Files();
    if (index < 0 || static_cast<std::size_t>(index) >= files.watched.size()) {
        return 0;
    }
    files.pending.Push(files.watched[static_cast<std::size_t>(index)]);
    // A loop waiting while the viewer is away takes it all the same.
    web_presence_wake();
    return 1;
}
