// Test fixture: a hidden top-level window of the database server's class "IB_Server", kept until
// the test closes it (WM_CLOSE) or ends the helper (WM_QUIT).
#include <windows.h>

#include "ready_signal.h"

namespace {
LRESULT CALLBACK ServerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

int main() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ServerWndProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "IB_Server";
    if (!RegisterClassA(&windowClass)) return 1;
    HWND window = CreateWindowA("IB_Server", "kutest server", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
    if (!window) return 1;
    SignalReady();
    RunUntilQuit();
    return 0;
}
