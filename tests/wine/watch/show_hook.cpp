// The show hook: a DLL that the driver sets as a global WH_CALLWNDPROC hook, so that Wine loads it
// into every program that sends a window a message. Each time a top-level window is being shown
// (WM_SHOWWINDOW with TRUE, or a position change that carries SWP_SHOWWINDOW) it appends the
// window's process, handle, class, caption and message text to the shared table. It runs inside
// the window's own thread before the window procedure, so a window that exists for a moment only
// is noted all the same.
#include <windows.h>

#include <cstring>

#include "show_log.h"

namespace {

HINSTANCE self = nullptr;
showlog::Table *table = nullptr;  // mapped on the first show in this process

void CopyCut(char *out, size_t size, const char *text) {
    strncpy(out, text, size - 1);
    out[size - 1] = '\0';
}

showlog::Table *SharedTable() {
    if (table) return table;
    HANDLE mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, showlog::kMappingName);
    if (!mapping) return nullptr;  // nobody watches: nothing to note
    table = static_cast<showlog::Table *>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(showlog::Table)));
    CloseHandle(mapping);  // the view keeps the mapping
    return table;
}

void NoteShown(HWND window) {
    if (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) return;  // only top-level windows count
    showlog::Table *shared = SharedTable();
    if (!shared) return;
    LONG index = InterlockedIncrement(&shared->count) - 1;
    if (index >= showlog::kCapacity) return;  // full: the count still tells
    showlog::Entry &entry = shared->entries[index];
    entry.pid = GetCurrentProcessId();
    entry.hwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    char text[512] = "";
    GetClassNameA(window, text, sizeof text);
    CopyCut(entry.cls, sizeof entry.cls, text);
    text[0] = '\0';
    GetWindowTextA(window, text, sizeof text);
    CopyCut(entry.caption, sizeof entry.caption, text);
    text[0] = '\0';
    GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
    CopyCut(entry.text, sizeof entry.text, text);
    InterlockedExchange(&entry.ready, 1);
}

LRESULT CALLBACK ShowHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const CWPSTRUCT *message = reinterpret_cast<const CWPSTRUCT *>(lParam);
        if (message->message == WM_SHOWWINDOW && message->wParam) NoteShown(message->hwnd);
        if (message->message == WM_WINDOWPOSCHANGED &&
            (reinterpret_cast<const WINDOWPOS *>(message->lParam)->flags & SWP_SHOWWINDOW))
            NoteShown(message->hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// WatchShows - sets the hook for every thread of the desktop; it stays until the caller's thread ends.
extern "C" __declspec(dllexport) HHOOK WatchShows() {
    return SetWindowsHookExA(WH_CALLWNDPROC, ShowHook, self, 0);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        self = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
