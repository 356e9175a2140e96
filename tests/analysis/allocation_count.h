#pragma once

// Heap allocations (operator new) the test program has made so far. The
// program's operator new is replaced to count them, in a file of its own so
// that the compiler never sees its malloc beside a caller's delete.
long AllocationCount();
