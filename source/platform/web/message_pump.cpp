#include "platform/message_pump.h"

#include "platform/file_watch.h"
#include "platform/web/page_window.h"

#include <algorithm>
#include <deque>

// The page's events arrive in JavaScript callbacks while the demo's loop waits for the browser;
// they wait in this queue until the loop takes them, one a pass, as from a native message queue.
extern "C" void web_presence_wake();

namespace platform {
namespace {

bool g_quitPosted = false;

std::deque<Message>& Queue() {
    static std::deque<Message> queue;
    return queue;
}

} // namespace

namespace web {

void QueueMessage(const Message& message) {
    // Only the latest of the moves not yet taken counts.
    if (message.kind == MessageKind::PointerMove && !Queue().empty() && Queue().back().kind == MessageKind::PointerMove) {
        Queue().back() = message;
    } else {
        Queue().push_back(message);
    }
    // A loop that waits while the viewer is away takes a key or a close all the same; the pointer
    // waits for the viewer's return (a browser sends moves to a page in the background too).
    if (!IsPointerMessage(message.kind)) {
        web_presence_wake();
    }
}

void ClearQueuedMessages() { Queue().clear(); }

} // namespace web

bool PeekAndDispatchMessage(Message& message) {
    // The loop takes a message once a pass, before each frame: while the viewer is away, the next
    // frame waits here (until a key or a close comes; the pointer's messages wait with it), and
    // the demo's clock leaves the time out.
    if (std::all_of(Queue().begin(), Queue().end(), [](const Message& queued) { return IsPointerMessage(queued.kind); })) {
        web::WaitWhileAway();
    }
    // A posted quit comes first, so the loop ends before another frame whatever else is queued.
    if (g_quitPosted) {
        g_quitPosted = false;
        message = {MessageKind::Quit, 0};
        return true;
    }
    if (Queue().empty()) {
        // The page's editor's changes come when no event of the page is waiting.
        const char* path = TakeFileChange();
        if (path == nullptr) {
            return false;
        }
        message = {MessageKind::FileChanged, 0, path};
    } else {
        message = Queue().front();
        Queue().pop_front();
    }
    if (const WindowProcedure procedure = web::ClassProcedure()) {
        procedure(message);
    }
    return true;
}

void PostQuitMessage(int) { g_quitPosted = true; }

} // namespace platform
