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

// The counter ticks from now until the deadline; 0 or less once it has passed.
int64_t TicksLeft(int64_t deadline) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return deadline - now.QuadPart;
}

// The milliseconds to sleep of the ticks left: the whole milliseconds that cover them, less one,
// so that a sleep that wakes a little late (here up to about a millisecond) still ends near the
// deadline rather than after it; 0 when only that last stretch is left.
DWORD SleepFor(int64_t ticksLeft, int64_t frequency) {
    int64_t covering = (ticksLeft * 1000 + frequency - 1) / frequency;
    int64_t sleep = covering - 1;
    if (sleep <= 0) return 0;
    return sleep > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(sleep);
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
        int64_t left = TicksLeft(deadline);
        if (left <= 0 || !waiting()) return;
        if (DWORD sleep = SleepFor(left, frequency.QuadPart)) {
            // Wakes on the next new message, as WaitMessage does, or when the sleep is over.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, sleep, QS_ALLINPUT);
        } else {
            // The last stretch, shorter than a late wake-up: yielded until the deadline. What
            // arrived in it waits for the next pump, a moment later.
            while (TicksLeft(deadline) > 0) SwitchToThread();
            return;
        }
    }
}
