/*
 * Hands argv to the large-page restart first, then runs DemoMain on the arguments after the
 * program's name.
 */
#include "app/demo_main.h"
#include "platform/sdl/large_pages.h"

#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    platform::RestartWithLargePages(argv);
    return DemoMain(std::vector<std::string_view>(argv + 1, argv + argc));
}
