// kuninst-log natively: the host layer's file root, recorded captions and message boxes.
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "base/platform.h"
#include "base/runstate.h"
#include "watch.h"

namespace {
// A fixed handle value: BeginWatch sets it as the main window and EndWatch reads its caption, and
// no window is made here for it.
HWND const kBackgroundWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000));
}

// Every argument except --root and its folder moves down in its order, and argc shrinks to match;
// "tool --root m check" becomes "tool check". The last --root given wins, and with none the root
// is ".".
bool TakePlatformOptions(int &argc, char **argv, std::string &error) {
    const char *root = ".";
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--root") == 0) {
            if (i + 1 >= argc) {
                error = "--root needs a folder";
                return false;
            }
            root = argv[++i];
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    HostSetRoot(root);
    return true;
}

// The host stands for Windows NT with the new shell.
void SettlePlatform() {
    runState.platform = PLATFORM_NT;
    runState.newShell = 1;
}

void BeginWatch() {
    HostResetWindows();
    runState.mainWindow = kBackgroundWindow;
}

Watched EndWatch() {
    Watched watched;
    char caption[1024];
    // A caption longer than the buffer comes back cut short.
    GetWindowTextA(kBackgroundWindow, caption, sizeof caption);
    watched.windowCaption = caption;
    watched.boxes = HostMessageBoxCount();
    // Only the last box's text and caption are kept, while boxes counts all of them.
    if (const HostMessageBox *box = HostLastMessageBox()) {
        watched.boxText = box->text;
        watched.boxCaption = box->caption;
    }
    runState.mainWindow = nullptr;
    return watched;
}

bool IsFileInUse(const char *) { return false; }

int32_t CounterLoweredBefore(const char *, const char *) { return 0; }

bool PutBackBefore(const char *, const char *) { return false; }

void PrepareOutput() {}

bool ServiceExists(const char *) { return false; }

bool ServiceCommandLine(const char *, std::string &) { return false; }

bool IconExists(const IconItem &) { return false; }

// An empty result means the Windows path has no place under the root, and both callers take it as
// a miss.
static std::string StoredInputHostPath(const std::string &path) {
    char hostPath[4096];
    return HostMapPath(path.c_str(), hostPath, sizeof hostPath) ? hostPath : "";
}

bool StoreStandardInput(std::string &path, std::string &error) {
    char folder[MAX_PATH];
    DWORD n = GetTempPathA(sizeof folder, folder);
    // A length of zero or one that fills the buffer means there is no usable folder path; the
    // comma sets the reason and returns false.
    if (n == 0 || n >= sizeof folder) return error = "no temporary folder", false;
    // The root may lack the temporary folder: made here, as a machine has it.
    CreateDirectoryA("C:\\WINDOWS", nullptr);
    CreateDirectoryA("C:\\WINDOWS\\TEMP", nullptr);
    // The process id in the name keeps two runs at once from writing the same file.
    path = std::string(folder) + "kuninst-log-" + std::to_string(getpid()) + ".log";
    std::string hostPath = StoredInputHostPath(path);
    if (hostPath.empty()) return error = "no root for the temporary copy of standard input", false;
    return CopyStandardInput(hostPath.c_str(), error);
}

void DropStoredInput(const std::string &path) {
    std::string hostPath = StoredInputHostPath(path);
    if (!hostPath.empty()) remove(hostPath.c_str());  // the tool's own copy; a miss leaves a stray temporary file
}
