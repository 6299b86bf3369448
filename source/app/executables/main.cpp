/*
 * Runs the large-page restart step first, then returns DemoMain's result as the exit code.
 */
#include "app/demo_main.h"
#include "platform/sdl/large_pages.h"

int main(int, char** argv) {
    platform::RestartWithLargePages(argv);
    return DemoMain();
}
