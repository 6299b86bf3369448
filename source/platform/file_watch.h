#pragma once

#include <string>
#include <vector>

namespace platform {

// Watching files for changes (demo-debug's live authoring). Each watched file is named by a path
// relative to the working directory; a change to it (a write that ends, another file renamed over
// it as editors save, or its removal) is delivered by PeekAndDispatchMessage as a FileChanged message naming
// the path as given here. A file that is a symbolic link is watched at its target as well, so that
// an edit of the file it stands for is seen. An editor's save may arrive as several messages: the
// receiver decides when a burst has ended.

// Watches `paths` from now on, in place of any earlier list (an empty list stops watching). Files
// that do not exist yet are seen once they are written, when their folder exists. False when the
// platform cannot watch files (nothing is then delivered).
bool WatchFiles(const std::vector<std::string>& paths);

// Tells the side that changed the file how its change was taken: the errors of its reload, empty
// when it is in use. The page's editor shows them under its text; on the desktop the overlay and
// the debug output show them, and this does nothing.
void ReportFileOutcome(const std::string& path, const std::string& errors);

// For the message pumps: takes one waiting change, never waiting. The path (one of those given to
// WatchFiles) stays valid until the next call; null when nothing has changed.
const char* TakeFileChange();

} // namespace platform
