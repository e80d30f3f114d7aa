// Test helpers tell the test that started them when they are ready, through the event
// "kutest-ready-<their process id>" that the test made before resuming them.
#pragma once
#include <windows.h>

#include <cstdio>

inline void SignalReady() {
    char name[64];
    snprintf(name, sizeof name, "kutest-ready-%lu", GetCurrentProcessId());
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
    if (!ready) return;
    SetEvent(ready);
    CloseHandle(ready);
}

// Runs the message loop until WM_QUIT (which the test posts to the main thread) or for at most a
// minute, so that a helper never outlives a failed test for long.
inline void RunUntilQuit() {
    SetTimer(nullptr, 0, 60000, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER && !message.hwnd) break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
