#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The window a message box belongs to; null for a message without an owner window.
struct NativeWindow;
using WindowHandle = NativeWindow*;

// A modal message box with one OK button. Without a display it writes "caption: text" to the
// standard error stream instead.
void ShowMessage(WindowHandle owner, std::string_view text, std::string_view caption);
// The same for UTF-16 text, converted to UTF-8 for display.
void ShowMessage(WindowHandle owner, std::u16string_view text, std::string_view caption);

// Where messages go instead of the screen. Tests install one to see which messages appeared.
using MessageSink = std::function<void(WindowHandle owner, std::string_view text, std::string_view caption)>;

// Installs `sink` (an empty function restores the message box) and returns the previous sink.
MessageSink SetMessageSink(MessageSink sink);

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

} // namespace platform
