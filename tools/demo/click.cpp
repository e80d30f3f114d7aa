// demo_click: the demo's hand on the wizard when nobody sits at the display.
//   demo_click.exe title CAPTION          prints the page title of the wizard window CAPTION
//   demo_click.exe click CAPTION ID ...   presses the buttons with these control ids, in order
//   demo_click.exe answer TEXT ID         presses button ID of the message box whose text holds TEXT
//   demo_click.exe first CAPTION          presses Back until it is disabled: the wizard's first page
// Each waits at most ten seconds for its window (exit code 1 when it never comes, 2 for bad usage).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kWaitMs = 10000;
constexpr int kPageTitleId = 1005;  // IDC_PAGE_TITLE of the wizard
constexpr int kBackId = 5;          // IDC_BACK
constexpr int kMessageTextId = 0xFFFF;  // the static text of a message box

struct Search {
    const char *caption;  // the window's caption, or null
    const char *text;     // a text its static holds, or null
    HWND found;
};

BOOL CALLBACK Match(HWND window, LPARAM parameter) {
    Search &search = *reinterpret_cast<Search *>(parameter);
    char text[1024];
    if (!IsWindowVisible(window)) return TRUE;
    if (search.caption) {
        GetWindowTextA(window, text, sizeof text);
        if (strcmp(text, search.caption) != 0) return TRUE;
    }
    if (search.text) {
        if (!GetDlgItemTextA(window, kMessageTextId, text, sizeof text) || !strstr(text, search.text)) return TRUE;
    }
    search.found = window;
    return FALSE;
}

HWND WaitForWindow(const char *caption, const char *text) {
    for (DWORD waited = 0; waited < kWaitMs; waited += 50) {
        Search search{caption, text, nullptr};
        EnumWindows(Match, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(50);
    }
    return nullptr;
}

// Presses a button once it is shown and enabled, as a user could.
bool Press(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    for (DWORD waited = 0; button && waited < kWaitMs; waited += 50) {
        if (IsWindowVisible(button) && IsWindowEnabled(button)) {
            DWORD_PTR result = 0;
            return SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &result) != 0;
        }
        Sleep(50);
    }
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) return 2;
    const char *command = argv[1];
    if (strcmp(command, "title") == 0) {
        HWND wizard = WaitForWindow(argv[2], nullptr);
        if (!wizard) return 1;
        char text[256] = "";
        GetDlgItemTextA(wizard, kPageTitleId, text, sizeof text);
        printf("%s\n", text);
        return 0;
    }
    if (strcmp(command, "first") == 0) {
        HWND wizard = WaitForWindow(argv[2], nullptr);
        if (!wizard) return 1;
        for (int page = 0; page < 20 && IsWindowEnabled(GetDlgItem(wizard, kBackId)); page++)
            if (!Press(wizard, kBackId)) return 1;
        return 0;
    }
    if (argc < 4) return 2;
    HWND window = strcmp(command, "answer") == 0 ? WaitForWindow(nullptr, argv[2]) : WaitForWindow(argv[2], nullptr);
    if (!window) return 1;
    for (int i = 3; i < argc; i++)
        if (!Press(window, atoi(argv[i]))) return 1;
    return 0;
}
