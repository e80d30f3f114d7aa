// The message pump: dispatch order, the filter, and sleeping while the queue is empty.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "base/pump.h"

namespace {
std::vector<UINT> dispatched;
std::vector<UINT> filtered;
bool waiting;

LRESULT CALLBACK RecordingWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_APP || message == WM_TIMER) dispatched.push_back(message);
    if (message == WM_APP + 9 || message == WM_TIMER) waiting = false;
    return DefWindowProcA(window, message, wParam, lParam);
}

// How often the pump tested its condition: once or twice each time it wakes. A pump that polls
// instead of sleeping tests it thousands of times in a wait, however loaded the machine.
int conditionTests;

bool StillWaiting() {
    ++conditionTests;
    return waiting;
}

// Takes WM_APP + 2 for itself, as a dialog takes its keyboard messages.
bool TakeSecond(MSG *message) {
    if (message->message >= WM_APP) filtered.push_back(message->message);
    return message->message == WM_APP + 2;
}

class Pump : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = RecordingWndProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "KuPumpTest";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "KuPumpTest", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr) << "CreateWindowExA failed, error " << GetLastError();
        MSG stale;
        while (PeekMessageA(&stale, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&stale);
        dispatched.clear();
        filtered.clear();
        waiting = true;
        conditionTests = 0;
    }
    void TearDown() override {
        if (window) DestroyWindow(window);
        UnregisterClassA("KuPumpTest", GetModuleHandleA(nullptr));
    }
    HWND window = nullptr;
};

ULONGLONG ThreadCpuMilliseconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    ULARGE_INTEGER k{{kernel.dwLowDateTime, kernel.dwHighDateTime}};
    ULARGE_INTEGER u{{user.dwLowDateTime, user.dwHighDateTime}};
    return (k.QuadPart + u.QuadPart) / 10000;
}

// The processor time this thread uses when it yields the processor, rather than sleeps, for
// milliseconds: what a wait that never sleeps costs on this machine under its present load.
ULONGLONG YieldingCpuMilliseconds(double milliseconds);
}  // namespace

TEST_F(Pump, DispatchesInOrderAndOffersEachToTheFilter) {
    for (UINT id : {WM_APP + 1, WM_APP + 2, WM_APP + 3, WM_APP + 9, WM_APP + 4}) PostMessageA(window, id, 0, 0);
    PumpMessagesWhile(StillWaiting, TakeSecond);
    // The whole waiting queue is drained before the condition is tested again.
    EXPECT_EQ(dispatched, (std::vector<UINT>{WM_APP + 1, WM_APP + 3, WM_APP + 9, WM_APP + 4}));
    EXPECT_EQ(filtered, (std::vector<UINT>{WM_APP + 1, WM_APP + 2, WM_APP + 3, WM_APP + 9, WM_APP + 4}));
}

TEST_F(Pump, NothingHappensWhenNotWaiting) {
    PostMessageA(window, WM_APP + 1, 0, 0);
    waiting = false;
    PumpMessagesWhile(StillWaiting, nullptr);
    EXPECT_TRUE(dispatched.empty()) << "dispatched " << dispatched.size() << " messages";
}

TEST_F(Pump, SleepsWhileTheQueueIsEmpty) {
    ASSERT_NE(SetTimer(window, 1, 600, nullptr), 0u) << "SetTimer failed, error " << GetLastError();
    DWORD wallBefore = GetTickCount();
    ULONGLONG cpuBefore = ThreadCpuMilliseconds();
    PumpMessagesWhile(StillWaiting, nullptr);
    ULONGLONG cpu = ThreadCpuMilliseconds() - cpuBefore;
    DWORD wall = GetTickCount() - wallBefore;
    KillTimer(window, 1);
    EXPECT_EQ(dispatched, (std::vector<UINT>{WM_TIMER}));
    // One wake for the timer message (stray system messages may add a few): a polling loop tests
    // its condition thousands of times in 600 ms.
    EXPECT_LT(conditionTests, 20) << "tested its condition " << conditionTests << " times in " << wall
                                  << " ms, using " << cpu << " ms of processor time";
}

namespace {
double SecondsNow() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

ULONGLONG YieldingCpuMilliseconds(double milliseconds) {
    ULONGLONG cpuBefore = ThreadCpuMilliseconds();
    double end = SecondsNow() + milliseconds / 1000;
    while (SecondsNow() < end) SwitchToThread();
    return ThreadCpuMilliseconds() - cpuBefore;
}

struct LatePost {
    HWND window;
    DWORD delay;
};

// Posts WM_APP + 5 to the window from another thread after the delay: a message that arrives
// while the pump sleeps.
DWORD WINAPI PostLater(void *parameter) {
    const LatePost *post = static_cast<const LatePost *>(parameter);
    Sleep(post->delay);
    PostMessageA(post->window, WM_APP + 5, 0, 0);
    return 0;
}
}  // namespace

TEST_F(Pump, TimedPumpLastsItsTimeSleepingAndDispatchesWhatArrives) {
    LatePost post{window, 40};
    HANDLE thread = CreateThread(nullptr, 0, PostLater, &post, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ULONGLONG cpuBefore = ThreadCpuMilliseconds();
    double before = SecondsNow();
    PumpMessagesFor(StillWaiting, nullptr, 400);  // nothing ends the condition: only the time
    double wall = (SecondsNow() - before) * 1000;
    ULONGLONG cpu = ThreadCpuMilliseconds() - cpuBefore;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_GE(wall, 400.0) << "ended before its time";
    EXPECT_LT(wall, 3000.0);
    EXPECT_EQ(dispatched, (std::vector<UINT>{WM_APP + 5})) << "the message that arrived during the sleep";
    EXPECT_LT(conditionTests, 20) << "tested its condition " << conditionTests << " times in " << wall << " ms";
    // Measured against a wait that never sleeps, of the same length, now: a loaded machine gives
    // both less of the processor.
    ULONGLONG yielding = YieldingCpuMilliseconds(wall);
    EXPECT_LT(cpu * 4, yielding + 4) << "used " << cpu << " ms of processor time in " << wall
                                     << " ms; yielding all along used " << yielding << " ms";
}

TEST_F(Pump, TimedPumpEndsWithItsCondition) {
    ASSERT_NE(SetTimer(window, 1, 30, nullptr), 0u) << "SetTimer failed, error " << GetLastError();
    double before = SecondsNow();
    PumpMessagesFor(StillWaiting, nullptr, 20000);
    double wall = (SecondsNow() - before) * 1000;
    KillTimer(window, 1);
    EXPECT_EQ(dispatched, (std::vector<UINT>{WM_TIMER}));
    EXPECT_LT(wall, 10000.0) << "the timer message ends the wait long before its time";
}

namespace {
// The milliseconds until a 10 ms timer's message arrives, as a wait on WM_TIMER would end.
double TimerWait(HWND window) {
    double before = SecondsNow();
    SetTimer(window, 2, 10, nullptr);
    MSG message;
    while (GetMessageA(&message, window, WM_TIMER, WM_TIMER) > 0 && message.wParam != 2) {}
    KillTimer(window, 2);
    return (SecondsNow() - before) * 1000;
}
}  // namespace

TEST_F(Pump, ShortTimedPumpsEndOnTime) {
    // The status line's wait: each lasts its 10 ms, and the overshoot stays below a timer's,
    // measured side by side with timer waits of the same length so that the machine's load weighs
    // on both. Its last stretch is yielded rather than slept, but most of it is still a sleep.
    double shortest = 1e9, shortestTimer = 1e9;
    double total = 0;
    ULONGLONG cpu = 0;
    for (int i = 0; i < 50; i++) {
        ULONGLONG cpuBefore = ThreadCpuMilliseconds();
        double before = SecondsNow();
        PumpMessagesFor(StillWaiting, nullptr, 10);
        double wall = (SecondsNow() - before) * 1000;
        cpu += ThreadCpuMilliseconds() - cpuBefore;
        EXPECT_GE(wall, 10.0) << "wait " << i;
        shortest = std::min(shortest, wall);
        total += wall;
        shortestTimer = std::min(shortestTimer, TimerWait(window));
    }
    EXPECT_TRUE(dispatched.empty());
    EXPECT_LE(conditionTests, 50 * 4) << "tested its condition " << conditionTests << " times in fifty waits";
    EXPECT_LT(shortest, shortestTimer) << "not one of fifty 10-ms waits ended before a 10-ms timer's message";
    ULONGLONG yielding = YieldingCpuMilliseconds(total);
    EXPECT_LT(cpu * 2, yielding + 4) << "used " << cpu << " ms of processor time in " << total
                                     << " ms; yielding all along used " << yielding << " ms";
}
