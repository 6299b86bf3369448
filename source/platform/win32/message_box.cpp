/*
 * Shows a message in a native box unless a sink has been installed, in which case the sink gets it
 * instead.
 */
#include "platform/message_box.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

#include <utility>

namespace platform {
namespace {

MessageSink& Sink() {
    static MessageSink sink;
    return sink;
}

} // namespace

void ShowMessage(WindowHandle owner, std::string_view text, std::string_view caption) {
    if (Sink()) {
        Sink()(owner, text, caption);
        return;
    }
    // The platform's window handle is the HWND itself.
    MessageBoxW(reinterpret_cast<HWND>(owner), win32::Widen(text).c_str(), win32::Widen(caption).c_str(), MB_OK);
}

void ShowMessage(WindowHandle owner, std::u16string_view text, std::string_view caption) {
    ShowMessage(owner, std::string_view(Utf16ToUtf8(text)), caption);
}

// Hands back the previous sink, so a caller can restore it; an empty sink brings the native box
// back.
MessageSink SetMessageSink(MessageSink sink) { return std::exchange(Sink(), std::move(sink)); }

} // namespace platform
