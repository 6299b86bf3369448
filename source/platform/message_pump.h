#pragma once

namespace platform {

// What reaches a window procedure. Keys carry their Windows virtual-key code (Escape 0x1B, Space
// 0x20, '0'..'9' 0x30..0x39, 'A'..'Z' 0x41..0x5A, F1.. 0x70..); keys pressed with Alt, Alt itself
// and F10 are system keys and never reach it. Close: the user asks the window to close. Destroy:
// the window is going away. FileChanged: a watched file changed (file_watch.h). PointerDown,
// PointerMove, PointerUp: the primary mouse button (or a touch) going down, the pointer moving over
// the window or while held, and the button let go (wherever the pointer then is), with the pointer's
// position in window coordinates (x, y): pixels from the window's top-left corner. Moves that queue
// up faster than the loop takes them arrive as the latest one.
enum class MessageKind { None, KeyDown, KeyUp, Close, Destroy, Quit, FileChanged, PointerDown, PointerMove, PointerUp };

struct Message {
    MessageKind kind = MessageKind::None;
    int virtualKey = 0;
    // FileChanged: the watched path, valid until the next message is taken.
    const char* path = nullptr;
    int x = 0;
    int y = 0;
};

inline bool IsPointerMessage(MessageKind kind) {
    return kind == MessageKind::PointerDown || kind == MessageKind::PointerMove || kind == MessageKind::PointerUp;
}

// Handles one message sent to a window of the class; false leaves it to the default handling.
using WindowProcedure = bool (*)(const Message& message);

// Takes at most one waiting message off the process's queue, never waiting: window messages go to
// their class's procedure; a posted quit request arrives as a Quit message. `message` receives what
// was taken and is left as it was when nothing was waiting (the result is then false).
bool PeekAndDispatchMessage(Message& message);
// Asks the message loop to end: the next PeekAndDispatchMessage delivers Quit.
void PostQuitMessage(int exitCode);

} // namespace platform
