#include "base/pump.h"

void DispatchWaitingMessages(PumpFilter filter) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (filter && filter(&message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void PumpMessagesWhile(PumpCondition waiting, PumpFilter filter) {
    while (waiting()) {
        DispatchWaitingMessages(filter);
        // Every waiting message is handled; sleep until the next one rather than polling.
        if (waiting()) WaitMessage();
    }
}

namespace {

// The counter ticks in which milliseconds pass, at least 1.
int64_t TicksFor(uint32_t milliseconds, int64_t frequency) {
    int64_t ticks = (static_cast<int64_t>(milliseconds) * frequency + 999) / 1000;
    return ticks > 0 ? ticks : 1;
}

// The whole milliseconds from now until the deadline, rounded up so that a sleep never ends
// before it; 0 once it has passed.
DWORD MillisecondsLeft(int64_t deadline, int64_t frequency) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    int64_t ticks = deadline - now.QuadPart;
    if (ticks <= 0) return 0;
    int64_t left = (ticks * 1000 + frequency - 1) / frequency;
    return left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(left);
}

}  // namespace

void PumpMessagesFor(PumpCondition waiting, PumpFilter filter, uint32_t milliseconds) {
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    int64_t deadline = start.QuadPart + TicksFor(milliseconds, frequency.QuadPart);
    while (waiting()) {
        DispatchWaitingMessages(filter);
        DWORD left = MillisecondsLeft(deadline, frequency.QuadPart);
        if (left == 0 || !waiting()) return;
        // Wakes on the next new message, as WaitMessage does, or when the time is up.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_ALLINPUT);
    }
}
