// Watching files with the directory-change notification of Win32: each folder that holds a watched
// file has a notification handle; when one is signalled, the watched files of that folder whose
// time of last write or size changed are reported.
#include "platform/file_watch.h"

#include "platform/file_change_queue.h"
#include "platform/message_box.h"

#include <filesystem>
#include <map>
#include <windows.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// The path is kept twice: as the caller gave it, which is what gets reported, and in wide form
// with the system's separators, which is what the file is looked up by.
struct WatchedFile {
    std::string path;
    std::wstring widePath;
    FILETIME written{};
    ULONGLONG size = 0;
    bool exists = false;
};

struct Folder {
    HANDLE notification = INVALID_HANDLE_VALUE;
    std::vector<WatchedFile> files;
};

struct Watcher {
    // Keyed by the folder's path as spelled, so that files with the same parent path share one
    // notification handle.
    std::map<std::wstring, Folder> folders;
    FileChangeQueue pending;

    // Folder has no destructor that closes its handle, so the handles must be closed before the
    // map is cleared.
    void Close() {
        for (auto& [name, folder] : folders) {
            if (folder.notification != INVALID_HANDLE_VALUE) {
                FindCloseChangeNotification(folder.notification);
            }
        }
        folders.clear();
        pending.Clear();
    }
};

Watcher& TheWatcher() {
    static Watcher watcher;
    return watcher;
}

// Reads the file's time of last write and size; false when the file is not there.
bool ReadStamp(WatchedFile& file) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    file.exists = GetFileAttributesExW(file.widePath.c_str(), GetFileExInfoStandard, &data) != 0;
    if (!file.exists) {
        return false;
    }
    file.written = data.ftLastWriteTime;
    // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301. The cast comes before
    // the shift, since a 32-bit value cannot be shifted by 32.
    file.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

// A notification tells only that something in the folder changed, so each watched file is compared
// with its previous stamp, which ReadStamp overwrites.
void LookAgain(Folder& folder, FileChangeQueue& pending) {
    for (WatchedFile& file : folder.files) {
        const WatchedFile before = file;
        if (!ReadStamp(file)) {
            // Removed: what stood behind it counts again.
            if (before.exists) {
                // Reported once: the next look finds exists already false.
                pending.Push(file.path);
            }
            continue;
        }
        // A file that has come back is reported even when its time and size equal those from
        // before its removal.
        if (!before.exists || CompareFileTime(&before.written, &file.written) != 0 ||
            before.size != file.size) {
            pending.Push(file.path);
        }
    }
}

} // namespace

bool WatchFiles(const std::vector<std::string>& paths) {
    Watcher& watcher = TheWatcher();
    watcher.Close();
    for (const std::string& path : paths) {
        const std::u16string utf16 = Utf8ToUtf16(path);
        const std::wstring wide =
            fs::path(std::wstring(utf16.begin(), utf16.end())).make_preferred().wstring();
        std::wstring folderName = fs::path(wide).parent_path().wstring();
        // A bare file name has no parent path; it is watched in the current directory.
        if (folderName.empty()) {
            folderName = L".";
        }
        Folder& folder = watcher.folders[folderName];
        if (folder.notification == INVALID_HANDLE_VALUE) {
            folder.notification = FindFirstChangeNotificationW(
                folderName.c_str(), FALSE,
                FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE);
        }
        WatchedFile file{path, wide};
        // Read after the folder's handle is opened: a write that comes after this stamp then
        // signals the handle and is not missed.
        ReadStamp(file);
        folder.files.push_back(std::move(file));
    }
    return true;
}

void ReportFileOutcome(const std::string&, const std::string&) {}

// Hands out one change per call without waiting (timeout 0); the folders are polled only once the
// queue has run empty.
const char* TakeFileChange() {
    Watcher& watcher = TheWatcher();
    if (watcher.pending.Empty()) {
        for (auto& [name, folder] : watcher.folders) {
            if (folder.notification == INVALID_HANDLE_VALUE ||
                WaitForSingleObject(folder.notification, 0) != WAIT_OBJECT_0) {
                continue;
            }
            // Rearmed before the files are read, so that a change made during LookAgain signals
            // the handle again.
            FindNextChangeNotification(folder.notification);
            LookAgain(folder, watcher.pending);
        }
    }
    return watcher.pending.Take();
}

} // namespace platform
