// The window procedure of the demo window and the host it writes to: keys into the key table, the
// pointer into the pointer record.
#include "app/demo_host.h"
#include "app/live_authoring.h"

namespace {

// Borrowed, not owned: null until SetCurrentHost sets it, and keys, pointer events and file
// changes are dropped while it is null.
DemoHost* g_host = nullptr;

void SetKey(int code, std::uint8_t down) {
    // Codes 0 to 255 pass; -1 would turn into a huge index in the cast below.
    if (g_host != nullptr && g_host->m_keys != nullptr && code >= 0 && code < 256) {
        g_host->m_keys->current[static_cast<std::size_t>(code)] = down;
    }
}

void SetPointer(const platform::Message& message) {
    if (g_host == nullptr) {
        return;
    }
    PointerState& pointer = g_host->m_pointer;
    pointer.x = message.x;
    pointer.y = message.y;
    switch (message.kind) {
    case platform::MessageKind::PointerDown:
        pointer.held = true;
        // `held` follows the button, while `pressed` and `released` stay set here. A click that
        // goes down and up between two ticks leaves `held` false but both others true, so it is
        // not lost.
        pointer.pressed = true;
        break;
    case platform::MessageKind::PointerUp:
        pointer.held = false;
        pointer.released = true;
        break;
    // Only PointerMove gets here, as DemoWindowProcedure passes on just three kinds; a press or
    // release updates the position without setting `moved`.
    default:
        pointer.moved = true;
        break;
    }
}

} // namespace

DemoHost* CurrentHost() {
    return g_host;
}

void SetCurrentHost(DemoHost* host) {
    g_host = host;
}

bool DemoWindowProcedure(const platform::Message& message) {
    switch (message.kind) {
    case platform::MessageKind::Close:
    case platform::MessageKind::Destroy:
        platform::PostQuitMessage(0);
        return true;
    case platform::MessageKind::KeyDown:
        SetKey(message.virtualKey, 1);
        return true;
    case platform::MessageKind::KeyUp:
        SetKey(message.virtualKey, 0);
        return true;
    case platform::MessageKind::FileChanged:
        if (g_host != nullptr && g_host->m_liveAuthoring != nullptr && message.path != nullptr) {
            g_host->m_liveAuthoring->FileChanged(message.path, LiveAuthoring::Clock::now());
        }
        // Counts as handled even when no live authoring is there to take the change.
        return true;
    case platform::MessageKind::PointerDown:
    case platform::MessageKind::PointerMove:
    case platform::MessageKind::PointerUp:
        SetPointer(message);
        return true;
    default:
        return false;
    }
}
