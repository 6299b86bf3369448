#pragma once

#include "platform/message_box.h"

#include <string>
#include <vector>

namespace testing_support {

// One message box the code under test asked for.
struct ShownMessage {
    platform::WindowHandle owner;
    std::string text;
    std::string caption;

    bool operator==(const ShownMessage&) const = default;
};

// Records every message shown while it lives, instead of putting a box on the screen.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    const std::vector<ShownMessage>& Messages() const { return m_messages; }

private:
    std::vector<ShownMessage> m_messages;
    platform::MessageSink m_previous;
};

} // namespace testing_support
