/*
 * Delivers a message to an installed sink or, without one, to a form on the page. The UTF-16
 * overload converts its text and joins the same path. The page form holds the caller until it is
 * answered; when it cannot be shown, the text goes to stderr instead.
 */
#include "platform/message_box.h"

#include "platform/web/page_dialogs.h"

#include <cstdio>
#include <utility>

namespace platform {
namespace {

MessageSink& Sink() {
    static MessageSink sink;
    return sink;
}

// The page is the owner of every message: there is no other window to belong to.
void ShowOnPage(std::string_view text, std::string_view caption) {
    const std::string textZ(text);
    const std::string captionZ(caption);
    if (web_message_box_show(textZ.c_str(), captionZ.c_str()) == 0) {
        std::fprintf(stderr, "%s: %s\n", captionZ.c_str(), textZ.c_str());
        std::fflush(stderr);
        return;
    }
    web::WaitForPageDialog();
}

} // namespace

void ShowMessage(WindowHandle owner, std::string_view text, std::string_view caption) {
    if (Sink()) {
        Sink()(owner, text, caption);
    } else {
        ShowOnPage(text, caption);
    }
}

void ShowMessage(WindowHandle owner, std::u16string_view text, std::string_view caption) {
    ShowMessage(owner, std::string_view(Utf16ToUtf8(text)), caption);
}

// Hands back the previous sink so a caller can restore it; an empty one brings back the page form.
MessageSink SetMessageSink(MessageSink sink) { return std::exchange(Sink(), std::move(sink)); }

} // namespace platform
