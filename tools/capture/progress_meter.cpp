/*
 * Turns a count of finished frames and the elapsed seconds into a line of progress text, and
 * limits how often it reaches the stream. Both line builders take percentage, rate and time left
 * from Measure, so the bar and the plain line agree. Update records when it last wrote, and End
 * wipes a bar still on show.
 */
#include "progress_meter.h"

#include <algorithm>
#include <cmath>

namespace capture {
namespace {

constexpr double kBarInterval = 0.1;
constexpr double kLineInterval = 5.0;
constexpr int kBarWidth = 30;

struct Figures {
    double rate = 0.0; // frames per second of capture
    std::string left = "--:--";
    int percent = 0;
};

Figures Measure(std::int64_t done, std::int64_t total, double elapsed) {
    Figures figures;
    if (total > 0) {
        // Integer division rounds down, so 299 of 300 gives 99, and 100 appears only once done
        // reaches total.
        figures.percent = static_cast<int>(100 * std::clamp<std::int64_t>(done, 0, total) / total);
    }
    // 50 of 200 frames in 10 s is 5 frames/s, so the other 150 take 30 s, shown as 0:30. With no
    // frame done or no time elapsed there is no rate to divide by.
    if (done > 0 && elapsed > 0.0) {
        figures.rate = static_cast<double>(done) / elapsed;
        figures.left =
            FormatDuration(static_cast<double>(std::max<std::int64_t>(total - done, 0)) / figures.rate);
    }
    return figures;
}

std::string Fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

} // namespace

std::string FormatDuration(double seconds) {
    // Rounding precedes the choice of format, so 3599.6 becomes 3600 and prints 1:00:00, not
    // 60:00.
    const auto whole = static_cast<long long>(std::llround(std::max(seconds, 0.0)));
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

std::string ProgressBarLine(std::int64_t done, std::int64_t total, double elapsed, int width) {
    const Figures figures = Measure(done, total, elapsed);
    const int filled =
        total > 0 ? static_cast<int>(width * std::clamp<std::int64_t>(done, 0, total) / total) : 0;
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(width - filled), '.') + "] " +
           std::to_string(figures.percent) + "%  " + std::to_string(done) + "/" + std::to_string(total) +
           " frames  " + Fixed(figures.rate) + " frames/s  " + figures.left + " left";
}

std::string ProgressTextLine(std::int64_t done, std::int64_t total, double elapsed) {
    const Figures figures = Measure(done, total, elapsed);
    return "demo-capture: " + std::to_string(done) + " of " + std::to_string(total) + " frames (" +
           std::to_string(figures.percent) + "%), " + Fixed(figures.rate) + " frames/s, " + figures.left +
           " left";
}

ProgressMeter::ProgressMeter(std::FILE* stream, bool terminal, std::int64_t total)
    : m_stream(stream), m_terminal(terminal), m_total(total) {}

void ProgressMeter::Update(std::int64_t done, double elapsed) {
    const bool last = done >= m_total;
    if (m_terminal) {
        // The first bar and the final count skip the wait.
        if (m_barShown && !last && elapsed - m_lastShown < kBarInterval) {
            return;
        }
        // \r and erase-to-end: the bar is drawn over itself.
        std::fprintf(m_stream, "\r%s\x1b[K", ProgressBarLine(done, m_total, elapsed, kBarWidth).c_str());
        m_barShown = true;
    } else {
        // m_lastShown starts at 0, so the first plain line waits for 5 s unless the capture
        // finishes sooner.
        if (!last && elapsed - m_lastShown < kLineInterval) {
            return;
        }
        std::fprintf(m_stream, "%s\n", ProgressTextLine(done, m_total, elapsed).c_str());
    }
    m_lastShown = elapsed;
    // The bar ends without a newline, so a buffered stream could hold it back.
    std::fflush(m_stream);
}

void ProgressMeter::End() {
    if (m_barShown) {
        std::fprintf(m_stream, "\r\x1b[K");
        std::fflush(m_stream);
        m_barShown = false;
    }
}

} // namespace capture
