// The entry point of the Windows executables: a GUI process (no console of its own).
#include "app/demo_main.h"
#include "platform/message_box.h"

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// The command line's arguments after the program's name, in UTF-8, split as the C runtime does.
std::vector<std::string> Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (split == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(platform::Utf16ToUtf8(reinterpret_cast<const char16_t*>(split[i])));
    }
    LocalFree(split);
    return arguments;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::vector<std::string> arguments = Arguments();
    return DemoMain(std::vector<std::string_view>(arguments.begin(), arguments.end()));
}
