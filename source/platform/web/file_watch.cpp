// The page has no files of its own to watch: its debug editor hands the demo new shader texts and
// dropped files directly, so nothing is ever delivered here.
#include "platform/file_watch.h"

namespace platform {

bool WatchFiles(const std::vector<std::string>& paths) { return paths.empty(); }

const char* TakeFileChange() { return nullptr; }

} // namespace platform
