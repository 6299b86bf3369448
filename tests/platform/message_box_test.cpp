/*
 * Checks the conversion between UTF-16 and UTF-8 in both directions, and where a shown message
 * ends up: in the installed sink, or on standard error when there is no display. The sink and the
 * environment belong to the whole process, so the fallback test puts both back when it is done.
 */
#include "platform/message_box.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(Utf16, RoundTripsThroughUtf8) {
    // The rows grow in encoded length: U+1F680 is two UTF-16 units (D83D DE80) and four bytes in
    // UTF-8.
    const struct {
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"dat/vertical-cosmos_34.mp3 doesn't exist", "dat/vertical-cosmos_34.mp3 doesn't exist"},
        {u"caf\u00e9 \u20ac", "caf\xc3\xa9 \xe2\x82\xac"},
        {u"\U0001F680", "\xf0\x9f\x9a\x80"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(platform::Utf16ToUtf8(item.utf16), item.utf8);
        EXPECT_EQ(platform::Utf8ToUtf16(item.utf8), item.utf16);
    }
    EXPECT_EQ(platform::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd") << "lone surrogate";
    EXPECT_EQ(platform::Utf8ToUtf16("\xff"), u"\uFFFD") << "invalid byte";
}

TEST(ShowMessage, GoesToTheInstalledSinkWithOwnerTextAndCaption) {
    testing_support::MessageCapture capture;
    // Any non-null value will do to show that the owner is passed on; it points to nothing and
    // must not be dereferenced.
    auto* owner = reinterpret_cast<platform::WindowHandle>(0x1234);
    platform::ShowMessage(owner, "Could not initialize Direct3D", "Error");
    platform::ShowMessage(nullptr, u"dat/x.mp3 doesn't exist", "AudioVisualSync");
    const std::vector<testing_support::ShownMessage> expected = {
        {owner, "Could not initialize Direct3D", "Error"},
        {nullptr, "dat/x.mp3 doesn't exist", "AudioVisualSync"},
    };
    EXPECT_EQ(capture.Messages(), expected);
}

// Restores an environment variable when it goes out of scope.
class ScopedUnsetEnv {
public:
    explicit ScopedUnsetEnv(const char* name) : m_name(name) {
        // Copied before unsetenv, which may invalidate the pointer. A variable that was not set
        // leaves m_value empty, and the destructor then leaves it unset.
        if (const char* value = std::getenv(name)) {
            m_value = value;
        }
        ::unsetenv(name);
    }
    ~ScopedUnsetEnv() {
        if (m_value) {
            ::setenv(m_name, m_value->c_str(), 1);
        }
    }

private:
    // Kept as a pointer, so the name must outlive this object; the string literals used here do.
    const char* m_name;
    std::optional<std::string> m_value;
};

TEST(ShowMessage, WithoutADisplayFallsBackToStandardError) {
    const ScopedUnsetEnv display("DISPLAY");
    const ScopedUnsetEnv wayland("WAYLAND_DISPLAY");
    const platform::MessageSink previous = platform::SetMessageSink({}); // the real message box
    ::testing::internal::CaptureStderr();
    platform::ShowMessage(nullptr, "The cubemap file doesn't exist.", "Error");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: The cubemap file doesn't exist.\n");
    platform::SetMessageSink(previous);
}

} // namespace
