/*
 * Hands the arguments after the program name to CaptureProgram and returns its result.
 */
#include "capture_program.h"

#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    return capture::CaptureProgram(std::vector<std::string_view>(argv + 1, argv + argc));
}
