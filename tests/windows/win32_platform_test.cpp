// The Win32 backend of the platform layer: the dialog template in the resources, the configuration
// dialog run for real (answered by a helper thread, as a user would), the window class with its
// message pump, the display modes from DXGI, the archive resource and the timer.
#include "platform/config_dialog.h"
#include "platform/display_output.h"
#include "platform/message_pump.h"
#include "platform/resources.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "support/message_capture.h"

#include <gtest/gtest.h>

#include <windows.h>
// windows.h names the system function FindResource as a macro; the layer's is platform::FindResource.
#undef FindResource

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads an extended dialog template (DLGTEMPLATEEX and its DLGITEMTEMPLATEEX entries).
class TemplateReader {
public:
    // Keeps only the pointer, so the bytes must outlive the reader.
    TemplateReader(const std::byte* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}

    // Copies the value out, since a field need not be aligned for its type. A read past the end
    // gives zero but still moves on, so a short template shows up as wrong values instead of
    // reading foreign memory: with 10 bytes and the position at 8, a 32-bit read returns 0 and
    // leaves 12.
    template <typename T>
    T Read() {
        T value{};
        if (m_at + sizeof(T) <= m_size) {
            std::memcpy(&value, m_bytes + m_at, sizeof(T));
        }
        m_at += sizeof(T);
        return value;
    }

    // A string or an ordinal (0xFFFF then the number, given back as "#number").
    std::string ReadSz() {
        std::string text;
        std::uint16_t unit = Read<std::uint16_t>();
        if (unit == 0xFFFF) {
            return "#" + std::to_string(Read<std::uint16_t>());
        }
        // Ends at the terminator, or past the end of the template, where reads give zero. Each
        // UTF-16 unit is cut to one byte, which keeps ASCII text intact.
        while (unit != 0 && m_at <= m_size) {
            text += static_cast<char>(unit);
            unit = Read<std::uint16_t>();
        }
        return text;
    }

    // Rounds the offset from the start of the template up to a multiple of `boundary`: 30 becomes
    // 32 for 4, and 32 stays.
    void AlignTo(std::size_t boundary) { m_at = (m_at + boundary - 1) / boundary * boundary; }

private:
    const std::byte* m_bytes;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// What the test compares of one dialog item. The class is held in the form ClassName gives, so an
// ordinal and a spelled-out name compare equal; the help id and extended style are read but not
// kept.
struct Control {
    std::uint32_t style;
    std::int16_t x, y, cx, cy;
    std::int32_t id;
    std::string windowClass;
    std::string title;

    bool operator==(const Control&) const = default;
};

// A predefined control class, stored as its name or as its ordinal (0x80 button, 0x82 static, 0x85
// combo box): both mean the same to the dialog manager.
std::string ClassName(const std::string& stored) {
    // ReadSz writes ordinals in decimal, so 0x80 arrives here as "#128".
    if (stored == "#128") {
        return "BUTTON";
    }
    if (stored == "#130") {
        return "STATIC";
    }
    if (stored == "#133") {
        return "COMBOBOX";
    }
    // Class names ignore case, so "ComboBox" and "COMBOBOX" must come out the same. An ordinal not
    // handled above passes through unchanged and then fails the comparison.
    std::string upper = stored;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

// Walks the template strictly front to back. Fields that are not checked must still be read,
// because each read sets the position of the next one.
TEST(ConfigDialogResource, IsTheExtendedTemplateWithItsCaptionFontAndControls) {
    // A null module means the running program, so the dialog has to be linked into the test
    // executable itself.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(5)); // RT_DIALOG
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const std::byte*>(LockResource(LoadResource(nullptr, found)));
    TemplateReader reader(bytes, SizeofResource(nullptr, found));
    EXPECT_EQ(reader.Read<std::uint16_t>(), 1);      // version
    EXPECT_EQ(reader.Read<std::uint16_t>(), 0xFFFF); // signature of the extended template
    reader.Read<std::uint32_t>();                    // help id
    reader.Read<std::uint32_t>();                    // extended style
    EXPECT_EQ(reader.Read<std::uint32_t>(), 0x80C800C0u);
    const auto count = reader.Read<std::uint16_t>();
    // Position and size follow, in dialog units rather than pixels: x, y, width, height.
    EXPECT_EQ(reader.Read<std::int16_t>(), 0);
    EXPECT_EQ(reader.Read<std::int16_t>(), 0);
    EXPECT_EQ(reader.Read<std::int16_t>(), 250);
    EXPECT_EQ(reader.Read<std::int16_t>(), 150);
    EXPECT_EQ(reader.ReadSz(), "");              // no menu
    EXPECT_EQ(reader.ReadSz(), "");              // the standard dialog class
    EXPECT_EQ(reader.ReadSz(), "Configuration"); // caption
    // These font fields exist only in a template whose style asks for a font, so the reads depend
    // on the style checked above.
    EXPECT_EQ(reader.Read<std::uint16_t>(), 8);  // point size
    EXPECT_EQ(reader.Read<std::uint16_t>(), 0);  // weight
    EXPECT_EQ(reader.Read<std::uint8_t>(), 0);   // not italic
    EXPECT_EQ(reader.Read<std::uint8_t>(), 1);   // character set
    EXPECT_EQ(reader.ReadSz(), "MS Sans Serif");
    std::vector<Control> controls;
    for (int i = 0; i < count; ++i) {
        // Every item starts on a 4-byte boundary, while the strings before it can end on any even
        // offset. Without this step the fields of the next control would be read from the padding.
        reader.AlignTo(4);
        reader.Read<std::uint32_t>(); // help id
        reader.Read<std::uint32_t>(); // extended style
        Control control{};
        control.style = reader.Read<std::uint32_t>();
        control.x = reader.Read<std::int16_t>();
        control.y = reader.Read<std::int16_t>();
        control.cx = reader.Read<std::int16_t>();
        control.cy = reader.Read<std::int16_t>();
        // The extended template stores the id in 32 bits; the label's -1 is read as a signed
        // number.
        control.id = reader.Read<std::int32_t>();
        control.windowClass = ClassName(reader.ReadSz());
        control.title = reader.ReadSz();
        reader.AlignTo(2);
        // The size of the item's creation data. Its bytes are stepped over so that the next
        // AlignTo starts from the true end of the item.
        const auto extra = reader.Read<std::uint16_t>();
        for (int skip = 0; skip < extra; ++skip) {
            reader.Read<std::uint8_t>();
        }
        controls.push_back(control);
    }
    // In template order, which is also the order the dialog manager creates the controls in; a
    // reordered template fails.
    const std::vector<Control> expected = {
        {0x50020000, 10, 10, 100, 15, -1, "STATIC", "Resolution:"},
        {0x50200003, 120, 10, 100, 100, 1001, "COMBOBOX", ""},
        {0x50010003, 10, 40, 100, 15, 1002, "BUTTON", "Fullscreen"},
        {0x50010003, 10, 60, 100, 15, 1003, "BUTTON", "Vertical Sync"},
        {0x50010000, 50, 100, 50, 20, 1, "BUTTON", "Demo"},
        {0x50010000, 150, 100, 50, 20, 2, "BUTTON", "Die"},
    };
    // Stops the test here on a different count, since the loop indexes both lists.
    ASSERT_EQ(controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(controls[i], expected[i]) << "control " << i << ": style " << std::hex << controls[i].style << " class "
                                            << controls[i].windowClass << " text " << controls[i].title;
    }
}

// Answers the configuration dialog from another thread once it is on the screen: `answer` runs with
// the dialog's window and returns the button to press.
class DialogAnswerer {
public:
    // Must be constructed before the dialog is run, because that call blocks until this thread
    // answers. The thread looks for the window every 20 ms and gives up after 30 seconds, leaving
    // the dialog unanswered and the centre at (0, 0).
    template <typename Answer>
    explicit DialogAnswerer(Answer answer)
        : m_thread([this, answer] {
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
              while (std::chrono::steady_clock::now() < deadline) {
                  // The dialog is shown once its initialisation is done.
                  HWND dialog = FindWindowW(L"#32770", L"Configuration");
                  if (dialog != nullptr && IsWindowVisible(dialog)) {
                      // Measured before the answer is posted, while the dialog is sure to exist.
                      m_centre = Centre(dialog);
                      const int button = answer(dialog);
                      // The same notification a real press sends to the parent. It is posted, not
                      // sent, so the helper thread does not wait for the dialog to handle it.
                      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    // Waits for the helper, so whatever `answer` captured by reference must live longer than this
    // object, and its results are complete once the object is gone.
    ~DialogAnswerer() { m_thread.join(); }

    // To be read only after the dialog has returned: the helper thread writes the value without a
    // lock, before it posts the button.
    POINT DialogCentre() const { return m_centre; }

private:
    // In screen coordinates. The division drops a half pixel, one reason the test allows a
    // difference of 1.
    static POINT Centre(HWND window) {
        RECT box{};
        GetWindowRect(window, &box);
        return {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    }

    POINT m_centre{};
    // Declared after m_centre on purpose: members are initialised in this order, and the thread
    // starts running at once. The other way round, initialising m_centre could overwrite what the
    // thread had stored.
    std::thread m_thread;
};

// Called on the helper thread. Each SendMessageW waits until the dialog's own thread has handled
// it, so this works only while the dialog is processing messages.
std::vector<std::string> ListEntries(HWND dialog) {
    std::vector<std::string> entries;
    const HWND list = GetDlgItem(dialog, 1001);
    const auto count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // CB_GETLBTEXT is not told the buffer's size, so entries have to stay below 256
        // characters.
        wchar_t text[256] = {};
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        std::string narrow;
        for (const wchar_t* c = text; *c != 0; ++c) {
            narrow += static_cast<char>(*c);
        }
        entries.push_back(narrow);
    }
    return entries;
}

TEST(ConfigDialog, ShowsTheContentCentredAndReturnsTheChoices) {
    platform::ConfigDialogContent content;
    content.modeEntries = {"640x480 @ 60.00Hz", "1280x720 @ 60.00Hz", "1920x1080 @ 60.00Hz"};
    content.selectedEntry = 2;
    content.fullscreen = true;
    content.vsync = false;
    std::vector<std::string> shown;
    // This and the two flags below start at values the checks reject, so an answerer that never
    // ran cannot pass. -2 also differs from CB_ERR (-1), the reply for no selection.
    int shownSelection = -2;
    bool fullscreenTicked = false;
    bool vsyncTicked = true;
    platform::ConfigDialogAnswer answer;
    POINT centre{};
    {
        DialogAnswerer answerer([&](HWND dialog) {
            shown = ListEntries(dialog);
            shownSelection = static_cast<int>(SendMessageW(GetDlgItem(dialog, 1001), CB_GETCURSEL, 0, 0));
            fullscreenTicked = IsDlgButtonChecked(dialog, 1002) == BST_CHECKED;
            vsyncTicked = IsDlgButtonChecked(dialog, 1003) == BST_CHECKED;
            // The user picks 1280 x 720, leaves full screen and turns vertical sync on.
            SendMessageW(GetDlgItem(dialog, 1001), CB_SETCURSEL, 1, 0);
            // Sets the box without a click notification, so the new state reaches the answer only
            // if the dialog reads its controls when it ends.
            CheckDlgButton(dialog, 1002, BST_UNCHECKED);
            CheckDlgButton(dialog, 1003, BST_CHECKED);
            return IDOK;
        });
        // Runs the dialog on this thread and returns after the helper has pressed the button.
        answer = platform::RunConfigDialog(content);
        centre = answerer.DialogCentre();
    }
    EXPECT_EQ(shown, content.modeEntries);
    EXPECT_EQ(shownSelection, 2);
    EXPECT_TRUE(fullscreenTicked);
    EXPECT_FALSE(vsyncTicked);
    EXPECT_EQ(answer.result, platform::DialogResult::Demo);
    // The choice comes back as the entry's text, not its index: index 1 was selected above.
    EXPECT_EQ(answer.selectedEntry, std::optional<std::string>("1280x720 @ 60.00Hz"));
    EXPECT_FALSE(answer.fullscreen);
    EXPECT_TRUE(answer.vsync);
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    // On a 1920 pixel wide desktop the expected centre is 960, and 959 to 961 pass.
    EXPECT_NEAR(centre.x, (desktop.right - desktop.left) / 2, 1);
    EXPECT_NEAR(centre.y, (desktop.bottom - desktop.top) / 2, 1);
}

// Each dialog gets its own block, so the first helper is joined before the second starts. Both
// search by the same caption, and two at once could answer the wrong dialog.
TEST(ConfigDialog, DieEndsItAndAnEmptyListHasNoSelection) {
    platform::ConfigDialogContent content;
    platform::ConfigDialogAnswer answer;
    {
        DialogAnswerer answerer([](HWND) { return IDCANCEL; });
        answer = platform::RunConfigDialog(content);
    }
    EXPECT_EQ(answer.result, platform::DialogResult::Die);
    EXPECT_FALSE(answer.selectedEntry.has_value());
    {
        // Nothing is selected before pressing Demo, so the answer must carry no entry even though
        // the dialog was accepted.
        DialogAnswerer answerer([](HWND) { return IDOK; });
        answer = platform::RunConfigDialog(content);
    }
    EXPECT_EQ(answer.result, platform::DialogResult::Demo);
    EXPECT_FALSE(answer.selectedEntry.has_value()) << "nothing to select in an empty list";
}

// Shared by the window tests. Creating, showing and destroying a window can add messages too, so a
// test clears it right before the part it checks.
std::vector<platform::Message> g_received;

// The procedure the tests register for their window class; it copies each message, so the record
// outlasts the dispatch.
bool Record(const platform::Message& message) {
    g_received.push_back(message);
    return true;
}

TEST(WindowAndMessages, KeysCloseAndQuitReachTheClassProcedureOneAtATime) {
    const char16_t* kClass = u"Engine";
    const platform::ModuleHandle module = platform::OwnModule();
    ASSERT_TRUE(platform::RegisterWindowClass(module, kClass, Record));
    const platform::WindowHandle window = platform::CreateDemoWindow(kClass, u"Engine", -20, -10, 64, 48, module);
    ASSERT_NE(window, nullptr);
    const HWND handle = reinterpret_cast<HWND>(window);
    EXPECT_FALSE(IsWindowVisible(handle)) << "created hidden";
    platform::ShowAndFocus(window);
    EXPECT_TRUE(IsWindowVisible(handle));
    RECT box{};
    GetWindowRect(handle, &box);
    EXPECT_EQ(box.left, -20);
    EXPECT_EQ(box.top, -10);
    EXPECT_EQ(box.right - box.left, 64);
    wchar_t title[16] = {};
    GetWindowTextW(handle, title, 16);
    EXPECT_STREQ(title, L"Engine");
    // Only the upper half is compared, where the general window styles are; WS_VISIBLE is there
    // because the window has been shown by now.
    EXPECT_EQ(GetWindowLongW(handle, GWL_STYLE) & 0xFFFF0000, static_cast<LONG>(0x86000000 | WS_VISIBLE));
    EXPECT_NE(GetWindowLongW(handle, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);

    platform::Message message;
    // Empties the queue of what showing the window caused, so the record cleared next starts with
    // the messages posted below.
    while (platform::PeekAndDispatchMessage(message)) {
    }
    g_received.clear();
    PostMessageW(handle, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageW(handle, WM_KEYUP, 'A', 0);
    // Placed between messages that must arrive, so its absence from the record shows it was held
    // back and not merely late.
    PostMessageW(handle, WM_SYSKEYDOWN, VK_F10, 0);
    PostMessageW(handle, WM_CLOSE, 0, 0);
    // Windows hands out a quit only when no posted message is left, so it comes after the four
    // above.
    platform::PostQuitMessage(0);
    std::vector<platform::MessageKind> taken;
    // Takes at most one message per pass until the quit appears. The limit of 50 makes a lost quit
    // a failure instead of an endless loop.
    for (int pass = 0; pass < 50 && (taken.empty() || taken.back() != platform::MessageKind::Quit); ++pass) {
        message = {};
        if (platform::PeekAndDispatchMessage(message)) {
            taken.push_back(message.kind);
        }
    }
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back(), platform::MessageKind::Quit);
    const std::vector<platform::Message> expected = {
        {platform::MessageKind::KeyDown, VK_ESCAPE},
        {platform::MessageKind::KeyUp, 'A'},
        {platform::MessageKind::Close, 0},
    };
    ASSERT_EQ(g_received.size(), expected.size()) << "system keys never reach the procedure";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g_received[i].kind, expected[i].kind) << i;
        EXPECT_EQ(g_received[i].virtualKey, expected[i].virtualKey) << i;
    }
    g_received.clear();
    // Only the last message is checked, since others may come before Destroy while the window is
    // taken down.
    platform::DestroyDemoWindow(window);
    ASSERT_FALSE(g_received.empty());
    EXPECT_EQ(g_received.back().kind, platform::MessageKind::Destroy);
    // Has to follow the destruction, as Windows refuses to unregister a class that still has a
    // window. The next test registers the same name again.
    platform::UnregisterWindowClass(kClass, module);
    // Nothing waiting: the record stays as it was.
    while (platform::PeekAndDispatchMessage(message)) {
    }
    // Filled with a recognisable value, so a call that finds nothing but still writes to the
    // record is noticed.
    message = {platform::MessageKind::KeyDown, 7};
    EXPECT_FALSE(platform::PeekAndDispatchMessage(message));
    EXPECT_EQ(message.virtualKey, 7);
}

TEST(WindowAndMessages, ThePrimaryButtonAndMovesReachTheClassProcedureInClientCoordinates) {
    const char16_t* kClass = u"Engine";
    const platform::ModuleHandle module = platform::OwnModule();
    ASSERT_TRUE(platform::RegisterWindowClass(module, kClass, Record));
    const platform::WindowHandle window = platform::CreateDemoWindow(kClass, u"Engine", 0, 0, 64, 48, module);
    ASSERT_NE(window, nullptr);
    const HWND handle = reinterpret_cast<HWND>(window);
    platform::ShowAndFocus(window);
    platform::Message message;
    while (platform::PeekAndDispatchMessage(message)) {
    }
    g_received.clear();
    // Packs a point as mouse messages carry it: x in the low word, y in the high word. The casts
    // to WORD keep a negative x from spilling its sign into y; (-3, -7) becomes 0xFFF9FFFD.
    const auto at = [](int x, int y) {
        return static_cast<LPARAM>(static_cast<WORD>(static_cast<short>(x)) | static_cast<DWORD>(static_cast<WORD>(static_cast<short>(y))) << 16);
    };
    PostMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 20));
    // A captured drag may go left of and above the window: signed coordinates.
    PostMessageW(handle, WM_MOUSEMOVE, MK_LBUTTON, at(-3, -7));
    PostMessageW(handle, WM_LBUTTONUP, 0, at(30, 40));
    // The secondary button must not show up as a pointer message, which is why four messages are
    // posted and three expected.
    PostMessageW(handle, WM_RBUTTONDOWN, MK_RBUTTON, at(1, 1));
    // There is no quit to stop at here, so a fixed number of passes leaves room for the four
    // messages and those the system mixes in.
    for (int pass = 0; pass < 50; ++pass) {
        platform::PeekAndDispatchMessage(message);
    }
    // What the window system adds of its own (moves where the real pointer is) is left out.
    std::vector<platform::Message> posted;
    for (const platform::Message& received : g_received) {
        // Keeps presses, releases and the one move with x = -3, the value posted above.
        if (platform::IsPointerMessage(received.kind) &&
            !(received.kind == platform::MessageKind::PointerMove && received.x != -3)) {
            posted.push_back(received);
        }
    }
    ASSERT_EQ(posted.size(), 3u);
    const platform::MessageKind kinds[] = {platform::MessageKind::PointerDown, platform::MessageKind::PointerMove,
                                           platform::MessageKind::PointerUp};
    const int xs[] = {10, -3, 30};
    const int ys[] = {20, -7, 40};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(posted[i].kind, kinds[i]) << i;
        EXPECT_EQ(posted[i].x, xs[i]) << i;
        EXPECT_EQ(posted[i].y, ys[i]) << i;
    }
    platform::DestroyDemoWindow(window);
    platform::UnregisterWindowClass(kClass, module);
    g_received.clear();
}

TEST(DisplayOutput, ListsModesOfTheFirstOutputAndItsDesktop) {
    const platform::DisplayOutput output = platform::QueryDisplayOutput();
    ASSERT_FALSE(output.modes.empty());
    EXPECT_EQ(output.desktop.width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(output.desktop.height, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_NE(output.desktop.refreshDenominator, 0u);
    // One mode of the desktop's size is enough; refresh rates are not compared.
    bool desktopListed = false;
    for (const platform::DisplayMode& mode : output.modes) {
        EXPECT_GT(mode.width, 0);
        EXPECT_GT(mode.height, 0);
        desktopListed |= mode.width == output.desktop.width && mode.height == output.desktop.height;
    }
    EXPECT_TRUE(desktopListed);
    // Both queries have to agree on the size of the primary screen.
    const platform::ScreenSize screen = platform::PrimaryScreenSize();
    EXPECT_EQ(screen.width, output.desktop.width);
    EXPECT_EQ(screen.height, output.desktop.height);
}

TEST(Resources, OnlyTheArchiveIsThereAndTestsCanStandInOtherBytes) {
    EXPECT_FALSE(platform::FindResource(130).has_value());
    const std::byte stand[3] = {std::byte{1}, std::byte{2}, std::byte{3}};
    {
        // Applies until the end of the block. It is given a view of `stand`, which is declared
        // outside and so outlives it.
        const platform::ScopedResourceOverride override(platform::kArchiveResourceId, std::span(stand));
        const auto found = platform::FindResource(platform::kArchiveResourceId);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->size(), 3u);
    }
    {
        // Passing nullopt makes the archive appear to be missing, which differs from standing in
        // an empty one.
        const platform::ScopedResourceOverride none(platform::kArchiveResourceId, std::nullopt);
        EXPECT_FALSE(platform::FindResource(platform::kArchiveResourceId).has_value());
    }
}

TEST(Timer, CountsMillisecondsLikeTheSystemClock) {
    const std::uint32_t first = platform::TimeGetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::uint32_t second = platform::TimeGetTime();
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x22 is 50. The
    // lower limit sits 5 ms under the sleep to allow for a coarse clock, and the upper one would
    // catch a wrong unit, as 50 ms in microseconds is 50000.
    EXPECT_GE(second - first, 45u);
    EXPECT_LT(second - first, 1000u);
}

TEST(MessageBoxes, GoToTheSinkWithTheirOwnerWhileOneIsInstalled) {
    // Installed before the first message, so no real box opens and waits for a click.
    const testing_support::MessageCapture capture;
    // Not a real window; the value is only carried through and compared.
    auto* owner = reinterpret_cast<platform::WindowHandle>(std::uintptr_t{0x1234});
    platform::ShowMessage(owner, "Could not initialize Direct3D", "Error");
    // A UTF-16 text this time: it must reach the sink as the same narrow string that the other
    // form would give.
    platform::ShowMessage(nullptr, u"dat/x.mp3 doesn't exist", "AudioVisualSync");
    const std::vector<testing_support::ShownMessage> expected = {
        {owner, "Could not initialize Direct3D", "Error"},
        {nullptr, "dat/x.mp3 doesn't exist", "AudioVisualSync"},
    };
    EXPECT_EQ(capture.Messages(), expected);
}

} // namespace
