#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class Application;

// demo-debug's live authoring: the shader files of the working directory (source/render and the
// font's in source/HUD) are compiled in place of the program's own texts and watched; a change is
// compiled and used from the next frame, once the writes of a save have settled. A text that does
// not compile leaves the last good shader in use, and its first error lines show in the overlay
// (and go to the debug output) until a later save compiles. The same for the content folder dat/,
// laid over the archive: a changed model, texture, sky cube or music is loaded again (the music
// from where it plays), and a file that cannot be loaded leaves its asset as it was and says why.
// Nothing else of the demo is touched: the clock and the objects go on as they were.
class LiveAuthoring {
public:
    using Clock = std::chrono::steady_clock;

    explicit LiveAuthoring(Application& application);
    ~LiveAuthoring();
    LiveAuthoring(const LiveAuthoring&) = delete;
    LiveAuthoring& operator=(const LiveAuthoring&) = delete;

    // Watches the files and compiles every shader file whose text differs from the program's.
    void Start();

    // A watched file changed at `when` (its path as watched; other paths are ignored).
    void FileChanged(std::string_view path, Clock::time_point when);

    // Reloads each changed file that has had no change for kSettleTime by `now`. Returns how many
    // were reloaded (successfully or not).
    int ReloadSettled(Clock::time_point now);

    // Loads one watched file now, whatever its state (for the start and for tests): true when it
    // compiled or loaded and is in use.
    bool Reload(std::string_view path);

    // The first lines of the errors that stand, over all files, as the overlay shows them.
    const std::vector<std::string>& ErrorLines() const { return m_errorLines; }
    // Reloads done since Start, successful or not.
    std::size_t ReloadCount() const { return m_reloads; }

private:
    struct Pending {
        std::size_t file;
        Clock::time_point last;
    };

    void ShowErrors();

    Application& m_application;
    // Per watched file: the errors of its last reload, empty when it is in use.
    std::vector<std::string> m_errors;
    std::vector<Pending> m_pending;
    std::vector<std::string> m_errorLines;
    std::size_t m_reloads = 0;
};

// How long the writes of one save may follow each other: a file is reloaded once it has had no
// change for this long, so that an editor's burst of writes gives one reload.
inline constexpr std::chrono::milliseconds kSettleTime{30};

// The watched shader files, relative to the working directory.
std::vector<std::string> LiveShaderPaths();
// The watched files of the content folder (their paths in the archive).
std::vector<std::string> LiveContentPaths();
