/*
 * Shows an error text through the installed sink or, with none, in an SDL message box, with stderr
 * as the last resort. The UTF-16 overload converts and calls the UTF-8 one, so both obey the sink.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <utility>

namespace platform {
namespace {

MessageSink& Sink() {
    static MessageSink sink;
    return sink;
}

void ShowOnScreen(WindowHandle owner, std::string_view text, std::string_view caption) {
    // SDL takes null-terminated strings, which a string_view does not promise.
    const std::string textZ(text);
    const std::string captionZ(caption);
    auto* window = reinterpret_cast<SDL_Window*>(owner);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, captionZ.c_str(), textZ.c_str(), window) != 0) {
        std::fprintf(stderr, "%s: %s\n", captionZ.c_str(), textZ.c_str());
        std::fflush(stderr);
    }
}

} // namespace

void ShowMessage(WindowHandle owner, std::string_view text, std::string_view caption) {
    if (Sink()) {
        Sink()(owner, text, caption);
    } else {
        ShowOnScreen(owner, text, caption);
    }
}

void ShowMessage(WindowHandle owner, std::u16string_view text, std::string_view caption) {
    // The converted text lives until this call ends; a sink that wants it longer must copy it.
    ShowMessage(owner, std::string_view(Utf16ToUtf8(text)), caption);
}

MessageSink SetMessageSink(MessageSink sink) { return std::exchange(Sink(), std::move(sink)); }

} // namespace platform
