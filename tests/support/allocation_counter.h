#pragma once

// Heap allocations made through operator new since the program started. Linking the counter
// replaces the global operator new and delete of the benchmark program.
long AllocationCount();
