// The entry point of the Windows executables: a GUI process (no console of its own).
#include "app/demo_main.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return DemoMain(); }
