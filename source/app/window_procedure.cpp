// The window procedure of the demo window and the host it writes to.
#include "app/demo_host.h"
#include "app/live_authoring.h"

namespace {

DemoHost* g_host = nullptr;

void SetKey(int code, std::uint8_t down) {
    if (g_host != nullptr && g_host->m_keys != nullptr && code >= 0 && code < 256) {
        g_host->m_keys->current[static_cast<std::size_t>(code)] = down;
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
        return true;
    default:
        return false;
    }
}
