#include "interrupt_watch.h"

#include <csignal>

namespace capture {
namespace {

volatile std::sig_atomic_t g_signal = 0;
struct sigaction g_previousInterrupt;
struct sigaction g_previousTerminate;

void Note(int signal) {
    g_signal = signal;
}

} // namespace

InterruptWatch::InterruptWatch() {
    g_signal = 0;
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    // The handler gives way to the default after one signal: the second one ends the process.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, &g_previousInterrupt);
    sigaction(SIGTERM, &action, &g_previousTerminate);
}

InterruptWatch::~InterruptWatch() {
    sigaction(SIGINT, &g_previousInterrupt, nullptr);
    sigaction(SIGTERM, &g_previousTerminate, nullptr);
}

bool InterruptWatch::Requested() {
    return g_signal != 0;
}

int InterruptWatch::Signal() {
    return g_signal;
}

} // namespace capture
