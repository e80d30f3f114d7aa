// kuninst-log on Windows: a hidden window takes the caption, and a hook on this thread answers
// the reader's message box with OK after noting it, so that the tool never waits for a user.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <cstdio>

#include "engine/progman.h"

#include "base/runstate.h"
#include "shell/startup.h"
#include "uninstall/lowered.h"
#include "watch.h"

namespace {
HHOOK hook;
Watched watched;

LRESULT CALLBACK AnswerBoxes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND window = reinterpret_cast<HWND>(wParam);
        char className[16];
        GetClassNameA(window, className, sizeof className);
        if (lstrcmpA(className, "#32770") == 0) {
            char text[1024];
            char caption[256];
            GetDlgItemTextA(window, 0xFFFF, text, sizeof text);  // the box's static text
            GetWindowTextA(window, caption, sizeof caption);
            watched.boxes++;
            watched.boxText = text;
            watched.boxCaption = caption;
            PostMessageA(window, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}
}  // namespace

bool TakePlatformOptions(int &, char **, std::string &) { return true; }

void SettlePlatform() {
    DetectPlatform();
    runState.instance = GetModuleHandleA(nullptr);
}

void BeginWatch() {
    watched = Watched{};
    runState.mainWindow = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, runState.instance, nullptr);
    hook = SetWindowsHookExA(WH_CBT, AnswerBoxes, nullptr, GetCurrentThreadId());
}

Watched EndWatch() {
    if (hook) UnhookWindowsHookEx(hook);
    char caption[1024] = "";
    if (runState.mainWindow) GetWindowTextA(runState.mainWindow, caption, sizeof caption);
    watched.windowCaption = caption;
    DestroyWindow(runState.mainWindow);
    runState.mainWindow = nullptr;
    return watched;
}

// IsFileInUse is the uninstaller's own (engine/files_win.cpp): the preview asks what the run would.

void PrepareOutput() { _setmode(_fileno(stdout), _O_BINARY); }

bool ServiceExists(const char *name) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) return false;  // no service manager to ask: nothing is known to be there
    SC_HANDLE service = OpenServiceA(manager, name, SERVICE_QUERY_STATUS);
    if (service) CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return service != nullptr;
}

bool ServiceCommandLine(const char *name, std::string &commandLine) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) return false;  // no service manager to ask: nothing is known
    SC_HANDLE service = OpenServiceA(manager, name, SERVICE_QUERY_CONFIG);
    union {
        QUERY_SERVICE_CONFIGA config;
        BYTE bytes[8192];  // the most the service manager gives for one configuration
    } buffer;
    DWORD needed = 0;
    bool known = service && QueryServiceConfigA(service, &buffer.config, sizeof buffer, &needed) &&
                 buffer.config.lpBinaryPathName;
    if (known) commandLine = buffer.config.lpBinaryPathName;
    if (service) CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return known;
}

bool IconExists(const IconItem &icon) {
    static bool connected;
    if (!connected) ConnectProgramManager();  // fetches every group's text once
    connected = true;
    for (int32_t i = 0; i < IconList.count; i++) {
        if (IconList.items[i] == &icon) return ProgramManagerHasIcon(i);
    }
    return false;
}

// The uninstaller's own note (uninstall/lowered.h), read once for the log the preview is about.
static void OpenNoteOf(const char *logPath) {
    static const char *opened = nullptr;
    if (opened != logPath) OpenLoweredCounters(logPath);
    opened = logPath;
}

int32_t CounterLoweredBefore(const char *logPath, const char *path) {
    OpenNoteOf(logPath);
    return LoweredBefore(path);
}

bool PutBackBefore(const char *logPath, const char *path) {
    OpenNoteOf(logPath);
    return DoneBefore(ACTION_PUT_BACK, path);
}

bool StoreStandardInput(std::string &path, std::string &error) {
    char folder[MAX_PATH];
    DWORD n = GetTempPathA(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder) return error = "no temporary folder", false;
    path = std::string(folder) + "kuninst-log-" + std::to_string(GetCurrentProcessId()) + ".log";
    _setmode(_fileno(stdin), _O_BINARY);  // the log's CR LF as they are
    return CopyStandardInput(path.c_str(), error);
}

void DropStoredInput(const std::string &path) {
    remove(path.c_str());  // the tool's own copy; a miss leaves a stray temporary file
}
