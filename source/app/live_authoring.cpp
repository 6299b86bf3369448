/*
 * Turns notices of changed files into reloads of shaders and content while the demo runs. One
 * index covers the shader files and then the content files, and it keys both the waiting changes
 * and the table of errors. FileChanged only notes a change; ReloadSettled, called by the frame
 * tick between frames, passes each file that has gone quiet to Reload. Reload picks the loader,
 * keeps the error text and refreshes the overlay's lines when that text changed. Start registers
 * the watch, and the destructor replaces it with an empty list.
 */
#include "app/live_authoring.h"

#include "HUD/hud_text.h"
#include "app/application.h"
#include "app/live_content_files.h"
#include "app/live_shader_files.h"
#include "platform/console.h"
#include "platform/file_watch.h"

#include <optional>
#include <sstream>

namespace {

// The watched files, one list: the shader files first, then the content folder's.
std::size_t FileCount() {
    return LiveShaderFileCount() + LiveContentFileCount();
}

const char* PathOf(std::size_t index) {
    const std::size_t shaders = LiveShaderFileCount();
    // With 5 shader files, index 4 is the last shader and index 7 is content file 2.
    return index < shaders ? LiveShaderFilePath(index) : LiveContentFilePath(index - shaders);
}

std::optional<std::size_t> FileIndex(std::string_view path) {
    for (std::size_t i = 0; i < FileCount(); ++i) {
        if (path == PathOf(i)) {
            return i;
        }
    }
    return std::nullopt;
}

// Each line of `text` that says something, the folder of a watched file's path dropped from its
// start so that the line keeps room for the message.
void AppendLines(const std::string& text, std::vector<std::string>& lines) {
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        // getline splits at the newline only, so a text with CRLF endings leaves a carriage return
        // on each line.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        for (std::size_t i = 0; i < FileCount(); ++i) {
            const std::string_view path = PathOf(i);
            if (line.compare(0, path.size(), path) == 0) {
                // For a path "dat/x.tga" the last slash is at 3, so 4 characters go and "x.tga"
                // stays. Without a slash, npos + 1 wraps to 0 and nothing is erased.
                line.erase(0, path.rfind('/') + 1);
                break;
            }
        }
        lines.push_back(std::move(line));
    }
}

} // namespace

std::vector<std::string> LiveShaderPaths() {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < LiveShaderFileCount(); ++i) {
        paths.emplace_back(LiveShaderFilePath(i));
    }
    return paths;
}

std::vector<std::string> LiveContentPaths() {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < LiveContentFileCount(); ++i) {
        paths.emplace_back(LiveContentFilePath(i));
    }
    return paths;
}

LiveAuthoring::LiveAuthoring(Application& application) : m_application(application), m_errors(FileCount()) {
    // Room for a change of every file, so that taking changes allocates nothing.
    m_pending.reserve(FileCount());
}

LiveAuthoring::~LiveAuthoring() {
    platform::WatchFiles({});
}

void LiveAuthoring::Start() {
    std::vector<std::string> watched = LiveShaderPaths();
    // Checked once here: a content folder created later is not watched.
    if (HasContentFolder()) {
        const std::vector<std::string> content = LiveContentPaths();
        watched.insert(watched.end(), content.begin(), content.end());
    }
    platform::WatchFiles(watched);
    for (std::size_t i = 0; i < LiveShaderFileCount(); ++i) {
        if (LiveShaderFileDiffers(i)) {
            Reload(LiveShaderFilePath(i));
        }
    }
    // The compiles above are part of starting up and do not count as reloads.
    m_reloads = 0;
}

void LiveAuthoring::FileChanged(std::string_view path, Clock::time_point when) {
    const std::optional<std::size_t> file = FileIndex(path);
    if (!file.has_value()) {
        return;
    }
    // One entry per file: a further change restarts its wait, and the list never outgrows the room
    // reserved for it.
    for (Pending& pending : m_pending) {
        if (pending.file == *file) {
            pending.last = when;
            return;
        }
    }
    m_pending.push_back({*file, when});
}

int LiveAuthoring::ReloadSettled(Clock::time_point now) {
    int reloaded = 0;
    for (std::size_t i = 0; i < m_pending.size();) {
        // Changes at 0 and 20 ms leave the file waiting at 40 ms and reload it from 50 ms on.
        if (now - m_pending[i].last < kSettleTime) {
            ++i;
            continue;
        }
        const std::size_t file = m_pending[i].file;
        // The next entry slides into place i, so i stays put after an erase.
        m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
        Reload(PathOf(file));
        ++reloaded;
    }
    return reloaded;
}

bool LiveAuthoring::Reload(std::string_view path) {
    const std::optional<std::size_t> index = FileIndex(path);
    if (!index.has_value()) {
        return false;
    }
    const std::size_t shaders = LiveShaderFileCount();
    // No value means nothing was loaded, an empty string success, and other text the reason for a
    // failure.
    std::optional<std::string> error = *index < shaders
                                           ? ReloadLiveShaderFile(m_application, *index)
                                           : ReloadLiveContentFile(m_application, *index - shaders);
    if (!error.has_value()) {
        return false; // nothing to load
    }
    ++m_reloads;
    if (!error->empty()) {
        platform::DebugOutput(error->back() == '\n' ? *error : *error + '\n');
    }
    // A repeat of the same error leaves the overlay as it is.
    if (*error != m_errors[*index]) {
        m_errors[*index] = std::move(*error);
        ShowErrors();
    }
    // Reads the stored text, since the move above may have emptied the local one.
    platform::ReportFileOutcome(PathOf(*index), m_errors[*index]);
    return m_errors[*index].empty();
}

void LiveAuthoring::ShowErrors() {
    m_errorLines.clear();
    for (const std::string& error : m_errors) {
        AppendLines(error, m_errorLines);
    }
    // Errors are gathered in index order, so when there are too many lines the content files' are
    // cut before the shaders'.
    if (m_errorLines.size() > kHudErrorLines) {
        m_errorLines.resize(kHudErrorLines);
    }
    if (m_application.m_hudText != nullptr) {
        m_application.m_hudText->ShowErrorLines(m_errorLines);
    }
}
