#pragma once

// The whole life of the demo process; returns the process exit code (always 0).
int DemoMain();
