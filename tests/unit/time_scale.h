// The bounds of the tests' waits, scaled for a slower machine: KU_TEST_TIME_SCALE (a whole number,
// 1 when unset) multiplies every bound a test waits for a process, a window or a helper. Under
// emulation a Wine process starts in about a second instead of milliseconds; a bound is a backstop
// for a test that hangs, never a measure of speed.
#pragma once
#include <cstdlib>

#include <windows.h>

inline DWORD TestTimeScale() {
    static const DWORD scale = [] {
        const char *text = getenv("KU_TEST_TIME_SCALE");
        long value = text ? strtol(text, nullptr, 10) : 1;
        return static_cast<DWORD>(value >= 1 && value <= 100 ? value : 1);
    }();
    return scale;
}

// Scaled - a wait's bound in milliseconds for this machine; INFINITE and 0 stay as they are.
inline DWORD Scaled(DWORD ms) { return ms == INFINITE ? ms : ms * TestTimeScale(); }
