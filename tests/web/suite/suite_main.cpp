// The main of a test program in the browser. The tests wait for the browser in every present, so
// main unwinds and resumes many times; the runtime's own exit then never reaches the page, which
// is told the outcome here instead.
#include <gtest/gtest.h>

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <cstdio>

EM_JS(void, suite_page_ended, (int exitCode), {
    if (Module.onSuiteEnded) {
        Module.onSuiteEnded(exitCode);
    }
});

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int exitCode = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    suite_page_ended(exitCode);
    return exitCode;
}
