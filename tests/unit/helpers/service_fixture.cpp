// Test fixture: a service that runs until it is stopped. When the stop control arrives it writes
// the file named by its first argument, then reports itself stopped.
#include <windows.h>

#include <cstdio>

namespace {
SERVICE_STATUS_HANDLE statusHandle;
HANDLE stopEvent;
char markerPath[MAX_PATH];

void Report(DWORD state) {
    SERVICE_STATUS status = {};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    SetServiceStatus(statusHandle, &status);
}

DWORD WINAPI Handler(DWORD control, DWORD, void *, void *) {
    if (control == SERVICE_CONTROL_STOP) {
        if (FILE *marker = fopen(markerPath, "wb")) {
            fputs("stopped", marker);
            fclose(marker);
        }
        Report(SERVICE_STOP_PENDING);
        SetEvent(stopEvent);
    }
    return NO_ERROR;
}

void WINAPI ServiceMain(DWORD, char **) {
    statusHandle = RegisterServiceCtrlHandlerExA("kutest-service", Handler, nullptr);
    if (!statusHandle) return;
    Report(SERVICE_RUNNING);
    // A minute at most: a service left behind by a failed test ends by itself.
    WaitForSingleObject(stopEvent, 60000);
    Report(SERVICE_STOPPED);
}
}  // namespace

int main(int argc, char **argv) {
    if (argc > 1) snprintf(markerPath, sizeof markerPath, "%s", argv[1]);
    stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    char name[] = "kutest-service";
    SERVICE_TABLE_ENTRYA table[] = {{name, ServiceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherA(table) ? 0 : 1;
}
