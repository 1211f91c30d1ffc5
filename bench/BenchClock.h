#pragma once
// The benchmarks' clock: milliseconds from the performance counter.
// (<chrono> cannot be built with the code page 936 execution character set.)

#include <windows.h>

inline double NowMs() {
    LARGE_INTEGER counter, frequency;
    ::QueryPerformanceCounter(&counter);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}
