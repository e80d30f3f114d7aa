// Benchmark of the uninstall itself (Windows only; run under Wine by bench/run.sh): prints figures.
//
//   bench_uninstall [--files N | --startup] [KUNINST.EXE]
//                                      the figures below (--files: only N files, no start-up)
//   bench_uninstall --delete LOG       the plain program: deletes every "File Copy: " path of LOG
//   bench_uninstall --paced LOG        the same deletions, each followed by the uninstall's 10 ms wait
//   bench_uninstall --window           an empty GUI program: one window, shown, until it is closed
//   bench_uninstall --pauses N         N of the uninstall's 10 ms waits and nothing else
//   bench_uninstall --startup          only the start-up to the first paint
//   bench_uninstall --unpaused N       only the uninstall at "Status Pause=0" against the plain
//                                      deletion of N files, best of five rounds each
//   bench_uninstall --report N         only the uninstall of N files at "Status Pause=0" with its
//                                      report against the same without one, best of five rounds each
//   bench_uninstall --floor            a maximised window painted with a gradient and a dialog from
//                                      the wizard's template with its picture and a title font
//
// 1. A silent automatic uninstall (/S) of 100, 1000 and 4000 installed files, against the plain
//    program deleting the same files in the same run; the best of three rounds (one for 4000). The
//    uninstall pauses 10 ms after each status line by design (one per file and one for the log's
//    folder); the time beyond those pauses is given as a ratio to the plain deletion. Two more
//    programs make the same waits with the uninstall's own wait function: one with nothing else,
//    one after each of the plain deletions (paced), which shows what a deletion costs when it
//    follows a pause instead of another deletion. All are timed from process start to exit. The
//    uninstall runs once more as a copy of the program with "Status Pause=0" in the settings file
//    beside it (no pause, only the repaint and the messages waiting), against the same plain deletion.
// 2. Start-up to the first wizard paint (window shown and the program idle) against the empty GUI
//    program and against the like-for-like floor (--floor: what the wizard's first paint has to
//    paint, and nothing else), started and timed the same way.
// 3. Peak memory (working set) of the uninstall runs and of the wizard start-up.
#include <windows.h>
#include <psapi.h>

#include "base/runstate.h"
#include "ui/dialog_ids.h"
#include "ui/progress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kRoot[] = "C:\\kubench";

double Now() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::string SelfPath() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, n < sizeof path ? n : 0);
}

// The Windows form of a path given in Linux form at build time.
std::string WindowsPath(std::string path) {
    if (path.empty() || path[0] != '/') return path;
    for (char &c : path)
        if (c == '/') c = '\\';
    return "Z:" + path;
}

bool WriteBytes(const std::string &path, const std::string &bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    CloseHandle(file);
    return ok;
}

void RemoveFolder(const std::string &folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveFolder(path);
            else DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// Installs count files of 1 KB in a fresh folder with the log an installer writes; returns the log.
std::string InstallFiles(int count) {
    std::string folder = std::string(kRoot) + "\\P" + std::to_string(count);
    RemoveFolder(folder);
    CreateDirectoryA(kRoot, nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string log = "***  Installation Started 12/12/2026 12:00\r\nTitle: Bench Installation\r\n";
    std::string bytes(1024, 'b');
    for (int i = 0; i < count; ++i) {
        char name[32];
        snprintf(name, sizeof name, "\\F%05d.DAT", i);
        WriteBytes(folder + name, bytes);
        log += "File Copy: " + folder + name + "\r\n";
    }
    std::string logPath = folder + "\\INSTALL.LOG";
    WriteBytes(logPath, log);
    return logPath;
}

int CountFiles(const std::string &folder) {
    int count = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

struct Timed {
    double seconds = -1;
    SIZE_T peakWorkingSet = 0;
};

void SamplePeak(HANDLE process, Timed *result) {
    PROCESS_MEMORY_COUNTERS memory{};
    if (GetProcessMemoryInfo(process, &memory, sizeof memory) && memory.PeakWorkingSetSize > result->peakWorkingSet)
        result->peakWorkingSet = memory.PeakWorkingSetSize;
}

// Starts "exe tail" with the benchmark's own environment and current directory.
bool StartProgram(const std::string &exe, const std::string &tail, PROCESS_INFORMATION *process) {
    std::string command = "\"" + exe + "\" " + tail;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    return CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          process) != 0;
}

// Runs "exe tail", waits for its end; the wall time from start to exit and the peak working set.
Timed RunToEnd(const std::string &exe, const std::string &tail) {
    Timed result;
    PROCESS_INFORMATION process;
    double start = Now();
    if (!StartProgram(exe, tail, &process)) return result;
    // The peak is sampled while the process runs: an ended process has no working set to ask about.
    while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) SamplePeak(process.hProcess, &result);
    result.seconds = Now() - start;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

// The visible, enabled top-level window of a process, if any; with dialogOnly, a dialog's only.
struct WindowSearch {
    DWORD pid;
    bool dialogOnly;
    HWND found;
};
BOOL CALLBACK FindShown(HWND window, LPARAM data) {
    WindowSearch *search = reinterpret_cast<WindowSearch *>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->pid || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    if (search->dialogOnly && strcmp(className, "#32770") != 0) return TRUE;
    search->found = window;
    return FALSE;
}

// Starts "exe tail" and times it until the window it is waited for (with dialog, the wizard's
// dialog; else its first window) is shown and painted and the program answers at its message loop,
// then closes it. Both ends are asked of the window itself: the system's idle signal of a process
// may come before its last window is even made. The time stays -1 on failure.
Timed TimeToFirstPaint(const std::string &exe, const std::string &tail, bool dialog) {
    Timed result;
    PROCESS_INFORMATION process;
    double start = Now();
    if (!StartProgram(exe, tail, &process)) return result;
    WindowSearch search = {process.dwProcessId, dialog, nullptr};
    while (!search.found && Now() - start < 20) {
        EnumWindows(FindShown, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(1);
    }
    DWORD_PTR answer = 0;
    // A sent message is taken only at the message loop, before a paint that is waiting; then the
    // window has painted once nothing of it is left to paint.
    if (search.found && SendMessageTimeoutA(search.found, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer)) {
        while (GetUpdateRect(search.found, nullptr, FALSE) && Now() - start < 20) Sleep(1);
        result.seconds = Now() - start;
    }
    SamplePeak(process.hProcess, &result);
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

// The window the uninstall's waits run on: as the uninstall's background window, any timer
// message ends the wait.
LRESULT CALLBACK TimerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) runState.waitPending = 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

bool CreateWaitWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = TimerWndProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KuBenchTimer";
    RegisterClassA(&windowClass);
    runState.mainWindow = CreateWindowA("KuBenchTimer", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                        windowClass.hInstance, nullptr);
    return runState.mainWindow != nullptr;
}

// --pauses N: N of the uninstall's status waits; the program that does nothing but the designed pauses.
int PausesOnly(int count) {
    if (!CreateWaitWindow()) return 1;
    for (int i = 0; i < count; ++i) WaitWithMessages(STATUS_PAUSE_DEFAULT_MS);
    DestroyWindow(runState.mainWindow);
    return 0;
}

// --delete LOG: the plain program; --paced LOG: the same with a status wait after each deletion
// and one more at the end (the uninstall's line for the log's folder).
int PlainDelete(const char *logPath, bool paced) {
    if (paced && !CreateWaitWindow()) return 1;
    FILE *log = fopen(logPath, "rb");
    if (!log) return 1;
    char line[512];
    const char keyword[] = "File Copy: ";
    while (fgets(line, sizeof line, log)) {
        line[strcspn(line, "\r\n")] = '\0';
        if (strncmp(line, keyword, sizeof keyword - 1) != 0) continue;
        DeleteFileA(line + sizeof keyword - 1);
        if (paced) WaitWithMessages(STATUS_PAUSE_DEFAULT_MS);
    }
    fclose(log);
    if (paced) WaitWithMessages(STATUS_PAUSE_DEFAULT_MS);
    return 0;
}

LRESULT CALLBACK EmptyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

// --window: the empty GUI program.
int EmptyWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = EmptyWndProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KuBenchEmpty";
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("KuBenchEmpty", "Empty", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
    if (!window) return 1;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    return 0;
}

// A copy of the program in the folder name of its own, with a settings file beside it that holds
// settings; empty when it cannot be made.
std::string ProgramWithSettings(const std::string &program, const char *name, const std::string &settings) {
    std::string folder = std::string(kRoot) + "\\" + name;
    CreateDirectoryA(kRoot, nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string copy = folder + "\\KUNINST.EXE";
    if (!CopyFileA(program.c_str(), copy.c_str(), FALSE)) return std::string();
    if (!WriteBytes(folder + "\\KUNINST.INI", "[Settings]\r\n" + settings)) return std::string();
    return copy;
}

// A copy of the program that sets no status pause.
std::string ProgramWithoutPause(const std::string &program) {
    return ProgramWithSettings(program, "NOPAUSE", "Status Pause=0\r\n");
}

// The floor of the first paint: the background window's 96 bands from blue to black over the whole
// screen, and the wizard's dialog template with the side picture and a bold italic title, as the
// program shows them, without reading a log or settings.
constexpr int kBands = 96;

LRESULT CALLBACK FloorWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    for (int band = 0; band < kBands; band++) {
        RECT part{0, band * client.bottom / kBands, client.right, (band + 1) * client.bottom / kBands};
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255 - 255 * band / (kBands - 1)));
        FillRect(dc, &part, brush);
        DeleteObject(brush);
    }
    EndPaint(window, &paint);
    return 0;
}

struct FloorDialog {
    HBITMAP picture;
    HFONT titleFont;
};
FloorDialog floorDialog;

INT_PTR CALLBACK FloorDlg(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageA(dialog, IDC_PAGE_TITLE, WM_SETFONT, reinterpret_cast<WPARAM>(floorDialog.titleFont), 0);
        SetDlgItemTextA(dialog, IDC_PAGE_TITLE, "Select Uninstall Method");
        SetDlgItemTextA(dialog, IDC_NEXT, "&Next >");
        return TRUE;
    }
    if (message != WM_PAINT) return FALSE;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, floorDialog.picture);
    BitBlt(dc, 12, 12, 122, 262, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    EndPaint(dialog, &paint);
    return FALSE;
}

// --floor: shows the gradient window maximised and the dialog over it, until it is closed.
int FloorProgram() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = FloorWndProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "KuBenchFloor";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("KuBenchFloor", "Floor", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWMAXIMIZED);
    UpdateWindow(window);
    HDC screen = GetDC(nullptr);
    floorDialog.titleFont = CreateFontA(-MulDiv(16, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0, FW_BOLD, TRUE,
                                        FALSE, FALSE, 0, 0, 0, 0, FF_ROMAN | DEFAULT_PITCH, "Times New Roman");
    ReleaseDC(nullptr, screen);
    floorDialog.picture = LoadBitmapA(instance, MAKEINTRESOURCEA(BMP_SIDE_PICTURE));
    HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(DLG_WIZARD), window, FloorDlg, 0);
    if (!dialog) return 1;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageA(dialog, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

void BenchUninstall(const std::string &program, const std::vector<int> &counts) {
    std::string noPause = ProgramWithoutPause(program);
    std::printf("silent automatic uninstall (/S) against a plain deletion of the same files\n");
    std::printf("%6s %10s %10s %10s %10s %10s %10s %8s %8s %8s %10s %8s\n", "files", "uninstall", "pauses", "paused",
                "paced", "plain", "beyond", "ratio", "own", "peak MB", "pause 0", "ratio 0");
    for (int count : counts) {
        // The best of a few rounds: the machine is shared, and the slow rounds measure the others.
        int rounds = count <= 1000 ? 3 : 1;
        Timed uninstall, plain, paused, paced, unpaused;
        int left = 0;
        std::string log, folder;
        auto keepBest = [](Timed *best, const Timed &t, int round) {
            if (round == 0 || t.seconds < best->seconds) *best = t;
        };
        for (int round = 0; round < rounds; ++round) {
            log = InstallFiles(count);
            folder = log.substr(0, log.rfind('\\'));
            keepBest(&uninstall, RunToEnd(program, "/S " + log), round);
            left += CountFiles(folder);
            InstallFiles(count);
            keepBest(&plain, RunToEnd(SelfPath(), "--delete " + log), round);
            left += CountFiles(folder) - 1;  // the log stays
            InstallFiles(count);
            keepBest(&paced, RunToEnd(SelfPath(), "--paced " + log), round);
            left += CountFiles(folder) - 1;
            keepBest(&paused, RunToEnd(SelfPath(), "--pauses " + std::to_string(count + 1)), round);
            if (noPause.empty()) continue;
            InstallFiles(count);
            keepBest(&unpaused, RunToEnd(noPause, "/S " + log), round);
            left += CountFiles(folder);
        }
        double pauses = (count + 1) * STATUS_PAUSE_DEFAULT_MS / 1000.0;
        double beyond = uninstall.seconds - pauses;
        std::printf("%6d %9.3fs %9.3fs %9.3fs %9.3fs %9.3fs %9.3fs %7.2fx %7.2fx %8.1f %9.3fs %7.2fx%s\n", count,
                    uninstall.seconds, pauses, paused.seconds, paced.seconds, plain.seconds, beyond,
                    beyond / plain.seconds, (uninstall.seconds - paced.seconds) / plain.seconds,
                    uninstall.peakWorkingSet / 1048576.0, unpaused.seconds, unpaused.seconds / plain.seconds,
                    left ? "  (files left behind!)" : "");
        RemoveFolder(folder);
    }
    std::printf("pauses: 10 ms per status line; paused: a program making only those waits; paced: the plain\n"
                "deletion with those waits; beyond: uninstall - pauses; ratio: beyond / plain;\n"
                "own: (uninstall - paced) / plain, the uninstall's work beyond deleting at the same pace;\n"
                "pause 0: the uninstall with Status Pause=0 in its settings file; ratio 0: pause 0 / plain\n\n");
}

// --unpaused N: only the uninstall with "Status Pause=0" against the plain deletion of the same N
// files, alternating, best of five rounds each.
void BenchUnpaused(const std::string &program, int count) {
    std::string noPause = ProgramWithoutPause(program);
    if (noPause.empty()) return;
    Timed plain, unpaused;
    int left = 0;
    std::string log;
    for (int round = 0; round < 5; ++round) {
        log = InstallFiles(count);
        std::string folder = log.substr(0, log.rfind('\\'));
        Timed u = RunToEnd(noPause, "/S " + log);
        left += CountFiles(folder);
        InstallFiles(count);
        Timed p = RunToEnd(SelfPath(), "--delete " + log);
        left += CountFiles(folder) - 1;  // the log stays
        if (round == 0 || u.seconds < unpaused.seconds) unpaused = u;
        if (round == 0 || p.seconds < plain.seconds) plain = p;
    }
    std::printf("%6d files: pause 0 %.3fs, plain %.3fs, ratio 0 %.2fx%s\n", count, unpaused.seconds, plain.seconds,
                unpaused.seconds / plain.seconds, left ? "  (files left behind!)" : "");
    RemoveFolder(log.substr(0, log.rfind('\\')));
}

// --report N: what the run's report costs. The uninstall of N files at "Status Pause=0" with its
// report written (a line per file, each flushed) against the same with the report's folder missing
// (no report), alternating, best of five rounds each; the difference per file.
void BenchReport(const std::string &program, int count) {
    std::string reports = std::string(kRoot) + "\\REPORTS";
    std::string withReport = ProgramWithSettings(program, "REPORTED", "Status Pause=0\r\nReport Folder=" + reports + "\r\n");
    std::string without = ProgramWithSettings(program, "UNREPORTED",
                                              "Status Pause=0\r\nReport Folder=" + std::string(kRoot) + "\\NOWHERE\r\n");
    if (withReport.empty() || without.empty()) return;
    CreateDirectoryA(reports.c_str(), nullptr);
    Timed reported, unreported;
    std::string log;
    for (int round = 0; round < 5; ++round) {
        log = InstallFiles(count);
        Timed r = RunToEnd(withReport, "/S " + log);
        log = InstallFiles(count);
        Timed u = RunToEnd(without, "/S " + log);
        if (round == 0 || r.seconds < reported.seconds) reported = r;
        if (round == 0 || u.seconds < unreported.seconds) unreported = u;
    }
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((reports + "\\KUNINST *.txt").c_str(), &found);
    int written = 0;
    DWORD bytes = 0;
    if (find != INVALID_HANDLE_VALUE) {
        do {
            written++;
            bytes = found.nFileSizeLow;
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    std::printf("%6d files: with the report %.3fs, without %.3fs, the report %+.3f ms a file (%d reports, %lu bytes each)\n",
                count, reported.seconds, unreported.seconds, (reported.seconds - unreported.seconds) * 1000 / count,
                written, static_cast<unsigned long>(bytes));
    RemoveFolder(log.substr(0, log.rfind('\\')));
}

void BenchStartup(const std::string &program) {
    std::string log = InstallFiles(10);
    const int rounds = 5;
    double wizard = 0, empty = 0, floor = 0;
    SIZE_T peak = 0;
    for (int i = 0; i < rounds; ++i) {
        Timed w = TimeToFirstPaint(program, log, true);
        Timed e = TimeToFirstPaint(SelfPath(), "--window", false);
        Timed f = TimeToFirstPaint(SelfPath(), "--floor", true);
        wizard += w.seconds;
        empty += e.seconds;
        floor += f.seconds;
        if (w.peakWorkingSet > peak) peak = w.peakWorkingSet;
    }
    std::printf("start-up to the first paint (mean of %d)\n", rounds);
    std::printf("  wizard of KUNINST.EXE   %7.1f ms  (peak working set %.1f MB)\n", wizard / rounds * 1000,
                peak / 1048576.0);
    std::printf("  empty GUI program       %7.1f ms\n", empty / rounds * 1000);
    std::printf("  gradient and dialog     %7.1f ms  (the floor: wizard / floor %.2fx)\n", floor / rounds * 1000,
                floor > 0 ? wizard / floor : 0.0);
    RemoveFolder(log.substr(0, log.rfind('\\')));
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && strcmp(argv[1], "--delete") == 0) return PlainDelete(argv[2], false);
    if (argc == 3 && strcmp(argv[1], "--paced") == 0) return PlainDelete(argv[2], true);
    if (argc == 2 && strcmp(argv[1], "--window") == 0) return EmptyWindow();
    if (argc == 3 && strcmp(argv[1], "--pauses") == 0) return PausesOnly(atoi(argv[2]));
    if (argc == 2 && strcmp(argv[1], "--floor") == 0) return FloorProgram();
    // --files N: only the uninstall of N files (no start-up figures); --startup: only the start-up.
    std::vector<int> counts = {100, 1000, 4000};
    bool startup = true;
    int next = 1;
    if (argc > 2 && strcmp(argv[1], "--files") == 0) {
        counts = {atoi(argv[2])};
        startup = false;
        next = 3;
    } else if (argc > 1 && strcmp(argv[1], "--startup") == 0) {
        counts.clear();
        next = 2;
    } else if (argc > 2 && strcmp(argv[1], "--report") == 0) {
        BenchReport(WindowsPath(argc > 3 ? argv[3] : KU_PROGRAM_FILE), atoi(argv[2]));
        RemoveFolder(kRoot);
        return 0;
    } else if (argc > 2 && strcmp(argv[1], "--unpaused") == 0) {
        BenchUnpaused(WindowsPath(argc > 3 ? argv[3] : KU_PROGRAM_FILE), atoi(argv[2]));
        RemoveFolder(kRoot);
        return 0;
    }
    std::string program = WindowsPath(argc > next ? argv[next] : KU_PROGRAM_FILE);
    if (!counts.empty()) BenchUninstall(program, counts);
    if (startup) BenchStartup(program);
    RemoveFolder(kRoot);
    return 0;
}
