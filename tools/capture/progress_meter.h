#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace capture {

// "0:07", "1:02:03": a duration rounded to whole seconds, as a clock shows it.
std::string FormatDuration(double seconds);

// What the progress line says after `done` of `total` frames in `elapsed` seconds: a bar for a
// terminal, plain words otherwise.
std::string ProgressBarLine(std::int64_t done, std::int64_t total, double elapsed, int width);
std::string ProgressTextLine(std::int64_t done, std::int64_t total, double elapsed);

// Shows how a capture advances on a stream: a bar redrawn in place on a terminal (at most ten times a
// second), or a plain line every few seconds otherwise (a log, a pipe, CI).
class ProgressMeter {
public:
    ProgressMeter(std::FILE* stream, bool terminal, std::int64_t total);

    // `done` frames are finished, `elapsed` seconds after the start.
    void Update(std::int64_t done, double elapsed);
    // Clears the bar so that the next message starts on a clean line.
    void End();

private:
    std::FILE* m_stream;
    bool m_terminal;
    std::int64_t m_total;
    double m_lastShown = 0.0;
    bool m_barShown = false;
};

} // namespace capture
