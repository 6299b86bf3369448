#include "platform/win32/wide_text.h"

#include "platform/message_box.h"

namespace platform::win32 {

std::wstring Widen(std::string_view text) {
    const std::u16string utf16 = Utf8ToUtf16(text);
    // wchar_t is UTF-16 on Windows.
    return std::wstring(utf16.begin(), utf16.end());
}

} // namespace platform::win32
