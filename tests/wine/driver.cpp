// The end-to-end driver (see driver.h for the API).
#include "driver.h"

#include "product.h"
#include "watch/show_log.h"
#include "time_scale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "base/message_ids.h"
#include "ui/dialog_ids.h"

namespace e2e {

namespace {

// Both SendTimed wrappers use this bound with SMTO_ABORTIFHUNG, so a hung or busy program turns a
// send into a -1 result instead of a stall.
constexpr UINT kSendTimeoutMs = 5000;  // a message to the program under test never blocks longer
// The sleep between checks in WaitUntil. A 10000 ms wait makes about 500 checks, plus however long
// pred itself takes.
constexpr DWORD kPollMs = 20;
constexpr int kMessageBoxTextId = 0xFFFF;  // the text control of a system message box
constexpr int kFileTypeComboId = 0x470;    // cmb1 of the common file dialogs
constexpr int kFileNameComboId = 0x47C;    // cmb13 (explorer-style file name)
constexpr int kFileNameEditId = 0x480;     // edt1 (old-style file name)

// Returns -1 when the send fails or times out, and otherwise the message's own result. A real
// result of -1 (such as LB_ERR) therefore looks the same as a failed send to callers that test for
// < 0.
LRESULT SendTimed(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(hwnd, msg, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result))
        return -1;
    return static_cast<LRESULT>(result);
}

// The wide-character twin of SendTimed, with the same -1 on failure or timeout.
LRESULT SendTimedW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(hwnd, msg, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result))
        return -1;
    return static_cast<LRESULT>(result);
}

// The first call asks for the needed size, terminator included. Example: L"abc" gives size 4, the
// buffer is filled, then it is trimmed to 3 chars. A size of 0 (failure) or 1 (empty text) returns
// "".
std::string Narrow(const wchar_t *text) {
    int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

// Reads the text of a list or combo entry through the wide message: Wine marshals the text of
// LB_GETTEXT / CB_GETLBTEXT across processes for the W form.
std::string EntryText(HWND control, UINT lenMsg, UINT textMsg, int index) {
    // The length comes in characters. A failed send or LB_ERR/CB_ERR (both -1) gives "". The
    // buffer has one extra slot for the terminator.
    LRESULT length = SendTimedW(control, lenMsg, static_cast<WPARAM>(index), 0);
    if (length < 0) return std::string();
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
    if (SendTimedW(control, textMsg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data())) < 0)
        return std::string();
    return Narrow(text.data());
}

// n is 0 when the variable is unset, and the required size when 1024 chars are not enough. Both
// cases give "", so an unset variable and an empty or oversized one cannot be told apart.
std::string Env(const char *name) {
    char value[1024];
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return (n > 0 && n < sizeof value) ? std::string(value, n) : std::string();
}

// An empty path stays empty rather than becoming "\".
std::string WithBackslash(std::string path) {
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path;
}

// Gives "Suite.Test", with path and space characters replaced. Example: "P/Suite.Test/0" becomes
// "P_Suite.Test_0". Outside a running test the name is "adhoc".
std::string SandboxName() {
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "adhoc";
    for (char &c : name)
        if (c == '/' || c == '\\' || c == ':' || c == ' ') c = '_';
    return name;
}

// Starts at index 3 to skip a drive root such as "C:\". It then creates each prefix that ends
// before a backslash. Example: "C:\kutest\A.B" creates "C:\kutest", then "C:\kutest\A.B". Folders
// that already exist are not an error.
bool MakeDirs(const std::string &path) {
    std::string dir = WithBackslash(path);
    for (size_t i = 3; i < dir.size(); ++i) {
        if (dir[i] != '\\') continue;
        std::string part = dir.substr(0, i);
        if (!CreateDirectoryA(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return true;
}

// Carries the wanted process id and the output list through the single LPARAM of EnumWindows.
struct Match {
    DWORD pid;
    std::vector<HWND> *found;
};

// Returning TRUE keeps the enumeration going, so every top-level window of the process is
// collected, hidden ones included.
BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM param) {
    Match *match = reinterpret_cast<Match *>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == match->pid) match->found->push_back(hwnd);
    return TRUE;
}

// EnumChildWindows also reaches grandchildren, so this collects descendants at every depth.
BOOL CALLBACK CollectChild(HWND hwnd, LPARAM param) {
    reinterpret_cast<std::vector<HWND> *>(param)->push_back(hwnd);
    return TRUE;
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

// A dialog-class window with the message-box text control counts as a box only if every descendant
// is a Static or a Button. A dialog that also holds an edit or a list is rejected.
bool IsMessageBox(HWND hwnd) {
    if (ClassOf(hwnd) != "#32770" || !GetDlgItem(hwnd, kMessageBoxTextId)) return false;
    for (HWND child : Children(hwnd)) {
        std::string cls = ClassOf(child);
        if (cls != "Static" && cls != "Button") return false;
    }
    return true;
}

// The file-type combo is what tells the common file dialog apart from other #32770 windows of the
// process.
bool IsOpenFileDialog(HWND hwnd) {
    return ClassOf(hwnd) == "#32770" && GetDlgItem(hwnd, kFileTypeComboId) != nullptr;
}

// Waits until pred finds something or the process has ended: a program that is gone shows nothing more.
HWND WaitWhileRunning(DWORD pid, DWORD ms, const std::function<HWND()> &find) {
    // A SYNCHRONIZE handle is only used to notice the exit. If it cannot be opened, the loop
    // relies on find alone and may run for the full ms.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    HWND found = nullptr;
    WaitUntil(
        [&] {
            found = find();
            // A zero-timeout wait only samples the process state. Once the process has ended the
            // loop stops, and found stays null unless this last find succeeded.
            return found || (process && WaitForSingleObject(process, 0) == WAIT_OBJECT_0);
        },
        ms);
    if (process) CloseHandle(process);
    return found;
}

// Returns the first visible top-level window of pid that kind accepts, or null when the time runs
// out or the process ends.
HWND WaitForDialog(DWORD pid, DWORD ms, bool (*kind)(HWND)) {
    return WaitWhileRunning(pid, ms, [&]() -> HWND {
        for (HWND hwnd : TopLevelWindows(pid))
            if (IsWindowVisible(hwnd) && kind(hwnd)) return hwnd;
        return nullptr;
    });
}

}  // namespace

// Paths and sandboxes ------------------------------------------------------------------------------

std::string WindowsDirectory() {
    // n is the length on success, or the required size when the buffer is too small. The second
    // case yields "" rather than a truncated path.
    char path[MAX_PATH];
    UINT n = GetWindowsDirectoryA(path, sizeof path);
    std::string directory(path, n < sizeof path ? n : 0);
    if (!directory.empty() && directory.back() != '\\') directory += '\\';
    return directory;
}

std::string WindowsPath(const std::string &path) {
    if (path.empty() || path[0] != '/') return path;
    std::string out = "Z:" + path;
    for (char &c : out)
        if (c == '/') c = '\\';
    return out;
}

std::string ProgramUnderTest() {
    // A non-empty KU_PROGRAM environment value wins over the built-in KU_PROGRAM_FILE. Either one
    // goes through WindowsPath.
    std::string over = Env("KU_PROGRAM");
    return WindowsPath(over.empty() ? KU_PROGRAM_FILE : over);
}

std::string Ctl3dStandIn() { return WindowsPath(KU_CTL3D_FILE); }

std::string ScreenshotDir() { return WithBackslash(WindowsPath(KU_SCREENSHOT_DIR)); }

bool PathExists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool WriteTextFile(const std::string &path, const std::string &bytes) {
    // CREATE_ALWAYS truncates an existing file. Share mode 0 keeps others from opening it until it
    // is closed.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as failure even when WriteFile itself succeeded.
    return ok && written == bytes.size();
}

std::string ReadTextFile(const std::string &path) {
    // Shared for deletion too: a test that polls a file must never make a rename over it fail.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string text;
    char block[4096];
    DWORD got = 0;
    while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) text.append(block, got);
    CloseHandle(file);
    return text;
}

Sandbox::Sandbox() : Sandbox(SandboxName()) {}

// dir_ always ends with a backslash. The constructor first removes anything already at that path,
// so each test starts with an empty folder. RemoveTree gets the path without the trailing
// backslash.
Sandbox::Sandbox(const std::string &name) : dir_("C:\\kutest\\" + name + "\\") {
    RemoveTree(dir_.substr(0, dir_.size() - 1));
    MakeDirs(dir_);
}

// The folder and everything the test or the program put in it goes at scope end.
Sandbox::~Sandbox() { RemoveTree(dir_.substr(0, dir_.size() - 1)); }

std::string Sandbox::AddProgram(const std::string &name) const {
    std::string target = Path(name);
    // FALSE lets the copy overwrite an existing target. A failed copy returns "".
    return CopyFileA(ProgramUnderTest().c_str(), target.c_str(), FALSE) ? target : std::string();
}

std::string Sandbox::AddCtl3d() const {
    std::string target = Path("CTL3D32.DLL");
    return CopyFileA(Ctl3dStandIn().c_str(), target.c_str(), FALSE) ? target : std::string();
}

bool Sandbox::Write(const std::string &relative, const std::string &bytes) const {
    return WriteTextFile(Path(relative), bytes);
}

bool Sandbox::MakeDir(const std::string &relative) const { return MakeDirs(Path(relative)); }

// The DllOverrides subkey is deleted before its parent because RegDeleteKeyA does not remove a key
// that still has subkeys. The constructor clears settings already present, and the destructor
// clears them again.
WineAppSettings::WineAppSettings(const std::string &exeName) : key_("Software\\Wine\\AppDefaults\\" + exeName) {
    RegDeleteKeyA(HKEY_CURRENT_USER, (key_ + "\\DllOverrides").c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str());
}

WineAppSettings::~WineAppSettings() {
    RegDeleteKeyA(HKEY_CURRENT_USER, (key_ + "\\DllOverrides").c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str());
}

bool WineAppSettings::Version(const std::string &version) {
    // Writes the Version value under the program's own AppDefaults key.
    return SetRegText(HKEY_CURRENT_USER, key_, "Version", version);
}

bool WineAppSettings::DllOverride(const std::string &dll, const std::string &order) {
    // Each DLL is a value under the DllOverrides subkey, and its data is the load order.
    return SetRegText(HKEY_CURRENT_USER, key_ + "\\DllOverrides", dll, order);
}

// Processes ----------------------------------------------------------------------------------------

namespace {

// The show watch of this test process: the shared table and the global hook that fills it. The hook
// belongs to the thread that set it, so it is set once, by the first Start, and lives as long as the
// test process.
struct ShowWatch {
    // Mapped view of the named table; it is never unmapped.
    showlog::Table *table = nullptr;
    std::string failure;  // why there is no watch; empty when it works
};

ShowWatch SetUpShowWatch() {
    ShowWatch watch;
    // The mapping is backed by the paging file and named, so the hook running in other processes
    // can open the same table. If the name already exists, the existing mapping is returned.
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(showlog::Table),
                                        showlog::kMappingName);
    // The handle stays open: the table must outlive every program that writes to it.
    if (mapping) watch.table = static_cast<showlog::Table *>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    if (!watch.table) {
        watch.failure = "no shared table (error " + std::to_string(GetLastError()) + ")";
        return watch;
    }
    std::string hookFile = WindowsPath(KU_SHOW_HOOK_FILE);
    HMODULE hook = LoadLibraryA(hookFile.c_str());
    // WatchShows returns the hook handle, and null means no hook was set. The library stays
    // loaded, because unloading it would take the hook code away.
    auto watchShows = hook ? reinterpret_cast<HHOOK (*)()>(reinterpret_cast<void *>(GetProcAddress(hook, "WatchShows"))) : nullptr;
    if (!watchShows || !watchShows())
        watch.failure = "the hook in " + hookFile + " is not set (error " + std::to_string(GetLastError()) + ")";
    return watch;
}

const ShowWatch &TheShowWatch() {
    // The function-local static runs SetUpShowWatch once, on first use. A failure is kept too, so
    // every later Shown reports the same reason.
    static const ShowWatch watch = SetUpShowWatch();
    return watch;
}

// Whether the entry is complete; a writer caught between claiming and filling it is given a moment.
bool EntryReady(const showlog::Entry &entry) {
    // Waits up to about 100 ms, in 1 ms steps, for a writer to set ready. Entries that never
    // become ready are skipped.
    for (int i = 0; i < 100 && !entry.ready; i++) Sleep(1);
    return entry.ready != 0;
}

// The fixed-size fields may fill their whole array without a terminator. strnlen stops at size in
// that case.
std::string Field(const char *text, size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

std::string ShownWindow::Describe() const {
    // Example: cls "#32770", caption "Setup", text "Done" gives #32770 "Setup": Done. With empty
    // text the ": " part is left off.
    return cls + " \"" + caption + "\"" + (text.empty() ? "" : ": " + text);
}

std::vector<ShownWindow> Process::Shown() const {
    const ShowWatch &watch = TheShowWatch();
    if (!watch.failure.empty()) {
        ADD_FAILURE() << "no show watch: " << watch.failure;
        return {ShownWindow{nullptr, "(no show watch)", watch.failure, ""}};
    }
    std::vector<ShownWindow> shown;
    // count is read once. Slots from shownFrom_ up to the smaller of count and kCapacity are
    // scanned. count can exceed the capacity because writers claim slots past the end.
    LONG count = watch.table->count;
    for (LONG i = shownFrom_; i < count && i < showlog::kCapacity; i++) {
        const showlog::Entry &entry = watch.table->entries[i];
        // Entries of every other process are skipped, including processes this program started.
        if (!EntryReady(entry) || entry.pid != id_) continue;
        HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(entry.hwnd));
        bool seen = false;
        // Deduplication by handle keeps only the first show of a window. A window shown, hidden
        // and shown again appears once, with its first class, caption and text.
        for (const ShownWindow &window : shown) seen = seen || window.hwnd == hwnd;
        if (!seen)
            shown.push_back({hwnd, Field(entry.cls, sizeof entry.cls), Field(entry.caption, sizeof entry.caption),
                             Field(entry.text, sizeof entry.text)});
    }
    // A full table is reported as an extra pseudo-window, so a check for "nothing shown" fails
    // instead of missing later entries.
    if (count > showlog::kCapacity)
        shown.push_back({nullptr, "(show watch full)", std::to_string(count) + " windows shown", ""});
    return shown;
}

Process::~Process() {
    if (process_) {
        // Only a process still running is terminated. The wait then gives it up to kWaitMs to end
        // before the handle is closed.
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, kWaitMs);
        }
        CloseHandle(process_);
    }
    if (job_) CloseHandle(job_);  // kills whatever the program started, too
}

void Process::SetEnv(const std::string &name, const std::string &value) { env_.emplace_back(name, value); }

bool Process::Start(const std::string &exe, const std::string &tail, const std::string &dir) {
    // Only an exe path containing a space is quoted. The tail is appended exactly as given.
    std::string command = exe.find(' ') == std::string::npos ? exe : "\"" + exe + "\"";
    if (!tail.empty()) command += " " + tail;
    // CreateProcessA may write into its command line, so it gets a writable, zero-terminated copy.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');

    // The child inherits this process's environment: set the extra variables around the start only.
    std::vector<std::pair<std::string, std::string>> saved;
    for (const auto &var : env_) {
        // The old value is saved before it is overwritten. An empty saved value means the variable
        // is deleted on restore.
        saved.emplace_back(var.first, Env(var.first.c_str()));
        SetEnvironmentVariableA(var.first.c_str(), var.second.c_str());
    }
    const ShowWatch &watch = TheShowWatch();  // set before the program can show anything
    // The table position is taken before the process exists, so everything it shows lands at or
    // after shownFrom_. Other processes' entries after that point are filtered out by pid in
    // Shown.
    if (watch.table) shownFrom_ = watch.table->count;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    // CREATE_SUSPENDED keeps the program from running, and from starting children, until it has
    // been put into the job. Handles are not inherited.
    BOOL started = CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                                  nullptr, dir.empty() ? nullptr : dir.c_str(), &startup, &info);
    // The environment is restored whether or not the start succeeded.
    for (const auto &var : saved)
        SetEnvironmentVariableA(var.first.c_str(), var.second.empty() ? nullptr : var.second.c_str());
    if (!started) return false;

    // If no job can be made, the program runs without one. The destructor still terminates the
    // program itself, but not its children.
    job_ = CreateJobObjectA(nullptr, nullptr);
    if (job_) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        // KILL_ON_JOB_CLOSE ends every process in the job when the last job handle closes, which
        // is what the destructor relies on.
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        AssignProcessToJobObject(job_, info.hProcess);
    }
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    id_ = info.dwProcessId;
    return true;
}

bool Process::WaitExit(DWORD ms, DWORD *exitCode) {
    // Returns false when there is no process or it is still running after the scaled bound. The
    // exit code is only written on success.
    if (!process_ || WaitForSingleObject(process_, Scaled(ms)) != WAIT_OBJECT_0) return false;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    if (exitCode) *exitCode = code;
    return true;
}

Ended WatchUntilEnd(Process &process, DWORD ms) {
    Ended end;
    DWORD start = GetTickCount();
    // Waits in 20 ms slices. After each slice that ends without an exit, the process's windows are
    // enumerated and the result dropped. Unsigned tick subtraction stays correct across the
    // GetTickCount wraparound.
    while (!(end.ended = process.WaitExit(20, &end.code)) && GetTickCount() - start < Scaled(ms))
        TopLevelWindows(process.Id());
    // The descriptions are gathered after the exit or timeout, so windows shown right up to the
    // end are included.
    for (const ShownWindow &window : process.Shown()) end.shown.push_back(window.Describe());
    return end;
}

// An empty list gives "", so an EXPECT on it reads as "nothing shown".
std::string First(const std::vector<std::string> &shown) { return shown.empty() ? "" : shown.front(); }

bool Process::WaitIdle(DWORD ms) {
    // WaitForInputIdle returns 0 only on idle. Timeout and failure both give false, without the
    // extra sleep.
    if (!process_ || WaitForInputIdle(process_, Scaled(ms)) != 0) return false;
    // Idle means the queue is empty; the X server shows the picture a moment later.
    Sleep(100);
    return true;
}

// Windows ------------------------------------------------------------------------------------------

std::vector<HWND> TopLevelWindows(DWORD pid) {
    std::vector<HWND> found;
    Match match = {pid, &found};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&match));
    return found;
}

// pred is always evaluated at least once, even with ms 0. The last check can come up to one poll
// interval after the bound.
bool WaitUntil(const std::function<bool()> &pred, DWORD ms) {
    ms = Scaled(ms);
    DWORD start = GetTickCount();
    for (;;) {
        if (pred()) return true;
        // Unsigned subtraction keeps the elapsed time right when GetTickCount wraps.
        if (GetTickCount() - start >= ms) return false;
        Sleep(kPollMs);
    }
}

// A null cls or caption matches anything. Matches are exact and case-sensitive. With visible
// false, a hidden window is accepted as well.
HWND WaitForWindow(DWORD pid, const char *cls, const char *caption, DWORD ms, bool visible) {
    return WaitWhileRunning(pid, ms, [&]() -> HWND {
        for (HWND hwnd : TopLevelWindows(pid)) {
            if (cls && ClassOf(hwnd) != cls) continue;
            if (caption && WindowText(hwnd) != caption) continue;
            if (visible && !IsWindowVisible(hwnd)) continue;
            return hwnd;
        }
        return nullptr;
    });
}

std::string WindowText(HWND hwnd) {
    // An empty window text and a failed send (-1) both give "".
    LRESULT length = SendTimed(hwnd, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return std::string();
    std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
    // The buffer length includes the terminator. The result is cut at the first zero.
    SendTimed(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    return std::string(text.data());
}

std::string ClassOf(HWND hwnd) {
    char name[256] = "";
    // If GetClassNameA fails, name stays empty and "" is returned.
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

// A null handle, as returned by GetDlgItem for a missing id, counts as not shown.
bool IsShown(HWND hwnd) { return hwnd && IsWindowVisible(hwnd); }

std::string ItemText(HWND dlg, int id) {
    HWND item = GetDlgItem(dlg, id);
    return item ? WindowText(item) : std::string();
}

bool ItemShown(HWND dlg, int id) { return IsShown(GetDlgItem(dlg, id)); }

bool ItemEnabled(HWND dlg, int id) {
    HWND item = GetDlgItem(dlg, id);
    return item && IsWindowEnabled(item);
}

bool ItemChecked(HWND dlg, int id) {
    HWND item = GetDlgItem(dlg, id);
    // Only BST_CHECKED counts. An indeterminate or unanswered button reads as unchecked.
    return item && SendTimed(item, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// LB_ERR or a timeout gives -1, and ListEntries then returns an empty list.
int ListCount(HWND list) { return static_cast<int>(SendTimed(list, LB_GETCOUNT, 0, 0)); }

std::string ListEntry(HWND list, int index) { return EntryText(list, LB_GETTEXTLEN, LB_GETTEXT, index); }

std::vector<std::string> ListEntries(HWND list) {
    std::vector<std::string> entries;
    for (int i = 0, n = ListCount(list); i < n; ++i) entries.push_back(ListEntry(list, i));
    return entries;
}

// LB_GETSEL gives a positive value for selected entries, 0 for unselected ones and LB_ERR on
// error. Only a positive value counts as selected.
bool ListSelected(HWND list, int index) { return SendTimed(list, LB_GETSEL, static_cast<WPARAM>(index), 0) > 0; }

std::vector<std::string> ComboEntries(HWND combo) {
    std::vector<std::string> entries;
    for (int i = 0, n = static_cast<int>(SendTimed(combo, CB_GETCOUNT, 0, 0)); i < n; ++i)
        entries.push_back(EntryText(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, i));
    return entries;
}

bool IdealButtonSize(HWND button, SIZE *size) {
    const UINT kGetIdealSize = 0x1601;  // BCM_GETIDEALSIZE: BCM_FIRST + 1
    *size = SIZE{0, 0};
    DWORD pid = 0;
    GetWindowThreadProcessId(button, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return false;
    // The answer is written in the button's process: the size lives there, and is read back from it.
    void *remote = VirtualAllocEx(process, nullptr, sizeof *size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool answered = false;
    if (remote) {
        DWORD_PTR result = 0;
        answered = SendMessageTimeoutA(button, kGetIdealSize, 0, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG,
                                       kWaitMs, &result) && result != 0;
        SIZE_T read = 0;
        // The read-back happens even when unanswered. A failed or short read also makes the result
        // false.
        if (!ReadProcessMemory(process, remote, size, sizeof *size, &read) || read != sizeof *size) answered = false;
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return answered;
}

bool Click(HWND dlg, int id) {
    HWND button = GetDlgItem(dlg, id);
    // A hidden or disabled button is refused, as a user could not press it.
    if (!button || !IsWindowVisible(button) || !IsWindowEnabled(button)) return false;
    // Any result except a failed send counts as a press.
    return SendTimed(button, BM_CLICK, 0, 0) >= 0;
}

bool PostClick(HWND dlg, int id) {
    HWND button = GetDlgItem(dlg, id);
    if (!button || !IsWindowVisible(button) || !IsWindowEnabled(button)) return false;
    // Returns as soon as the click is queued. Nothing here confirms that it was handled.
    return PostMessageA(button, BM_CLICK, 0, 0) != 0;
}

// Dialogs of the program ---------------------------------------------------------------------------

HWND WaitForMessageBox(DWORD pid, DWORD ms) { return WaitForDialog(pid, ms, IsMessageBox); }

std::string MessageBoxText(HWND box) { return ItemText(box, kMessageBoxTextId); }

bool AnswerMessageBox(HWND box, int buttonId) {
    // Posted: the box's own modal loop ends the call that showed it. Waiting until it is gone keeps a
    // later box from being taken for this one.
    return PostClick(box, buttonId) && WaitUntil([box] { return !IsWindow(box); });
}

bool AnswerCancelQuestion(DWORD pid, int answer) {
    HWND box = WaitForMessageBox(pid);
    if (!box) {
        ADD_FAILURE() << "no cancel question";
        return false;
    }
    // Caption and text are checked with EXPECT, so a mismatch is reported but the box is still
    // answered.
    EXPECT_EQ(WindowText(box), Msg(MSG_UNINSTALL));
    EXPECT_EQ(MessageBoxText(box), Msg(MSG_CANCEL_QUESTION));
    return AnswerMessageBox(box, answer);
}

bool CancelAndConfirm(HWND wizard, DWORD pid) {
    if (!PostClick(wizard, IDC_CANCEL_BUTTON)) {
        ADD_FAILURE() << "Cancel cannot be pressed";
        return false;
    }
    return AnswerCancelQuestion(pid, IDYES);
}

HWND WaitForSharedPrompt(DWORD pid, DWORD ms) {
    // Matches a dialog-class window whose caption is exactly the shared-file caption text.
    return WaitForWindow(pid, "#32770", Msg(MSG_SHARED_FILE_CAPTION).c_str(), ms);
}

bool AnswerSharedPrompt(HWND prompt, const std::string &file, int id, WPARAM key) {
    std::string description = ItemText(prompt, IDC_DESCRIPTION);
    EXPECT_NE(description.find(file), std::string::npos) << "the prompt names: " << description;
    if (key) {
        HWND focused = GetDlgItem(prompt, IDC_NEXT);
        // A down/up pair is posted to the Next control. A message box shown in response therefore
        // cannot block this call.
        PostMessageA(focused, WM_KEYDOWN, key, 1);
        PostMessageA(focused, WM_KEYUP, key, 0xC0000001);
    } else if (!PostClick(prompt, id)) {
        ADD_FAILURE() << "button " << id << " cannot be pressed";
        return false;
    }
    // The prompt counts as answered once it is destroyed or merely hidden.
    return WaitUntil([prompt] { return !IsWindow(prompt) || !IsShown(prompt); });
}

bool WalkCustomPages(HWND wizard, const std::vector<std::string> &names) {
    // Pressing the second choice on the method page is what starts the custom pages.
    if (!Click(wizard, IDC_SECOND_CHOICE)) return false;
    // A log names at most eleven kinds of list page; the bound keeps a wizard that never reaches its
    // finish page from holding the test.
    for (int page = 0; page < 12 && ItemText(wizard, IDC_NEXT) != Msg(MSG_FINISH); ++page) {
        if (ItemShown(wizard, IDC_SELECT_NONE)) {
            HWND list = GetDlgItem(wizard, IDC_ITEM_LIST);
            // Select None clears every entry first. Matching entries are then selected by
            // case-sensitive substring. An entry matching several names is simply selected again.
            if (!Click(wizard, IDC_SELECT_NONE)) return false;
            std::vector<std::string> entries = ListEntries(list);
            for (size_t i = 0; i < entries.size(); ++i)
                for (const std::string &name : names)
                    if (entries[i].find(name) != std::string::npos)
                        SendMessageA(list, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
        }
        if (!Click(wizard, IDC_NEXT)) return false;
    }
    // true only when the finish page was actually reached.
    return ItemText(wizard, IDC_NEXT) == Msg(MSG_FINISH);
}

HWND WaitForOpenFileDialog(DWORD pid, DWORD ms) { return WaitForDialog(pid, ms, IsOpenFileDialog); }

std::vector<std::string> FileTypes(HWND dlg) { return ComboEntries(GetDlgItem(dlg, kFileTypeComboId)); }

bool ChooseFile(HWND dlg, const std::string &path) {
    // The explorer-style name combo is tried first, then the old-style edit.
    HWND name = GetDlgItem(dlg, kFileNameComboId);
    if (!name) name = GetDlgItem(dlg, kFileNameEditId);
    // The name is set with a sent ANSI WM_SETTEXT. OK is then posted, so a box it raises cannot
    // block the call.
    if (!name || SendTimed(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str())) < 0) return false;
    return PostClick(dlg, IDOK);
}

bool CancelDialog(HWND dlg) { return PostClick(dlg, IDCANCEL); }

// Pictures -----------------------------------------------------------------------------------------

std::ostream &operator<<(std::ostream &out, const Rgb &c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb Picture::At(int x, int y) const {
    // Coordinates outside the picture, or an empty picture, give black.
    if (x < 0 || y < 0 || x >= width || y >= height) return Rgb();
    // Rows are stored one after another. Example: width 640, point (3, 2) is index 2*640+3 = 1283.
    // size_t arithmetic avoids int overflow on large screens.
    uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

std::string Picture::Save(const std::string &name) const {
    if (width <= 0 || height <= 0 || !MakeDirs(ScreenshotDir())) return std::string();
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    // Four bytes per pixel. Example: 800x600 gives 1,920,000 bytes.
    DWORD bytes = static_cast<DWORD>(pixels.size() * sizeof(uint32_t));
    file.bfType = 0x4D42;  // "BM"
    // The pixels start right after the 14-byte file header and the 40-byte info header, at offset
    // 54.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + bytes;
    info.biSize = sizeof info;
    info.biWidth = width;
    // A negative height marks top-down rows, matching the order of pixels.
    info.biHeight = -height;  // top-down rows
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    std::string data(reinterpret_cast<const char *>(&file), sizeof file);
    data.append(reinterpret_cast<const char *>(&info), sizeof info);
    data.append(reinterpret_cast<const char *>(pixels.data()), bytes);
    std::string path = ScreenshotDir() + name + ".bmp";
    return WriteTextFile(path, data) ? path : std::string();
}

// A DIB section exposes its pixels directly in memory. On any failure the returned Picture keeps
// width 0, so Save returns "".
static Picture CaptureRect(int left, int top, int width, int height) {
    Picture shot;
    if (width <= 0 || height <= 0) return shot;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        // CAPTUREBLT also copies layered windows that lie over the area.
        if (BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY | CAPTUREBLT)) {
            // GdiFlush makes sure the blit has finished before the bits are read.
            GdiFlush();
            const uint32_t *p = static_cast<const uint32_t *>(bits);
            shot.pixels.assign(p, p + static_cast<size_t>(width) * static_cast<size_t>(height));
            // The top byte is cleared so pixels always compare as 0x00RRGGBB.
            for (uint32_t &px : shot.pixels) px &= 0x00FFFFFF;
            shot.left = left;
            shot.top = top;
            shot.width = width;
            shot.height = height;
        }
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

Picture CaptureScreen() {
    // Covers the primary screen from its top-left corner.
    return CaptureRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

Picture CaptureWindow(HWND hwnd) {
    RECT r = {};
    if (!GetWindowRect(hwnd, &r)) return Picture();
    // Takes the window's screen rectangle, including anything that overlaps it there.
    return CaptureRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

std::string Msg(int id) {
    // Each MESSAGE(name, id, text) line in messages.def becomes one {id, text} entry. The map is
    // built once. at() throws std::out_of_range for an unknown id.
    static const std::map<int, std::string> table = {
#define MESSAGE(name, id, text) {id, text},
#include "base/messages.def"
#undef MESSAGE
    };
    return table.at(id);
}

bool ContainsNoCase(std::string text, std::string part) {
    // Both copies are uppercased in place with the ANSI case rules before a plain search.
    CharUpperA(text.data());
    CharUpperA(part.data());
    return text.find(part) != std::string::npos;
}

std::vector<std::string> Lines(const std::string &text, bool dropEmpty) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The trailing '\r' of a CR LF line end is removed. Example: "a\r\n\r\nb" gives {"a", "",
        // "b"}, or {"a", "b"} with dropEmpty. A final newline adds no empty line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!dropEmpty || !line.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace e2e
