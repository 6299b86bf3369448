/*
 * Redirects the platform's messages into a list while a capture lives, and to stderr for the rest
 * of the test run.
 */
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace testing_support {

MessageCapture::MessageCapture() {
    // The sink keeps this, so the object must stay in place until its destructor replaces the
    // sink.
    m_previous = platform::SetMessageSink(
        [this](platform::WindowHandle owner, std::string_view text, std::string_view caption) {
            m_messages.push_back({owner, std::string(text), std::string(caption)});
        });
}

// Nested captures must end in reverse order, or an older sink would replace a newer one.
MessageCapture::~MessageCapture() { platform::SetMessageSink(std::move(m_previous)); }

namespace {

// A message box would wait for a click that never comes: outside a capture, tests print instead.
class NoMessageBoxes : public ::testing::Environment {
public:
    void SetUp() override {
        platform::SetMessageSink([](platform::WindowHandle, std::string_view text, std::string_view caption) {
            std::fprintf(stderr, "[message] %.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                         static_cast<int>(text.size()), text.data());
        });
    }
};

// Registered during static initialisation; GoogleTest takes ownership of the environment.
[[maybe_unused]] ::testing::Environment* const kNoMessageBoxes =
    ::testing::AddGlobalTestEnvironment(new NoMessageBoxes);

} // namespace
} // namespace testing_support
