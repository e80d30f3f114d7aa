// Benchmark of the uninstall itself (Windows only; run under Wine by bench/run.sh): prints figures.
//
//   bench_uninstall [KUNINST.EXE]      the figures below
//   bench_uninstall --delete LOG       the plain program: deletes every "File Copy: " path of LOG
//   bench_uninstall --window           an empty GUI program: one window, shown, until it is closed
//   bench_uninstall --pauses N         N waits of 10 ms made as the uninstall makes them
//
// 1. A silent automatic uninstall (/S) of 100, 1000 and 4000 installed files, against the plain
//    program deleting the same files in the same run; the best of three rounds (one for 4000). The uninstall pauses 10 ms after each status
//    line by design (one per file and one for the log's folder); the time beyond those pauses is
//    given as a ratio to the plain deletion, once for the nominal 10 ms and once against a program
//    that makes only the same waits (under Wine a 10 ms timer wait lasts longer). Both are timed from process start to exit.
// 2. Start-up to the first wizard paint (window shown and the program idle) against the empty GUI
//    program started and timed the same way.
// 3. Peak memory (working set) of the uninstall runs and of the wizard start-up.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kStatusPauseMs = 10;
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
    while (WaitForSingleObject(process.hProcess, 5) == WAIT_TIMEOUT) SamplePeak(process.hProcess, &result);
    result.seconds = Now() - start;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

// The visible, enabled top-level window of a process, if any.
struct WindowSearch {
    DWORD pid;
    HWND found;
};
BOOL CALLBACK FindShown(HWND window, LPARAM data) {
    WindowSearch *search = reinterpret_cast<WindowSearch *>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // The uninstaller's background window stays hidden in these runs; its wizard is a dialog.
    if (pid == search->pid && IsWindowVisible(window) && IsWindowEnabled(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Starts "exe tail" and times it to its first shown window and idle input queue (painted), then
// closes it. The time stays -1 on failure.
Timed TimeToFirstPaint(const std::string &exe, const std::string &tail) {
    Timed result;
    PROCESS_INFORMATION process;
    double start = Now();
    if (!StartProgram(exe, tail, &process)) return result;
    WindowSearch search = {process.dwProcessId, nullptr};
    while (!search.found && Now() - start < 20) {
        EnumWindows(FindShown, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(1);
    }
    if (search.found) {
        WaitForInputIdle(process.hProcess, 10000);
        result.seconds = Now() - start;
    }
    SamplePeak(process.hProcess, &result);
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

// A 10 ms wait as the uninstall makes it: a one-shot window timer, the queue pumped (PeekMessageA,
// then WaitMessage while empty) until the timer message has been handled.
bool timerFired;
LRESULT CALLBACK TimerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) timerFired = true;
    return DefWindowProcA(window, message, wParam, lParam);
}

// --pauses N: N waits of 10 ms, each made as the uninstall makes it; the program that does nothing
// but the designed pauses.
int PausesOnly(int count) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = TimerWndProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KuBenchTimer";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("KuBenchTimer", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
    if (!window) return 1;
    for (int i = 0; i < count; ++i) {
        timerFired = false;
        SetTimer(window, 8298, kStatusPauseMs, nullptr);
        while (!timerFired) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            if (!timerFired) WaitMessage();
        }
        KillTimer(window, 8298);
    }
    DestroyWindow(window);
    return 0;
}

// --delete LOG: the plain program.
int PlainDelete(const char *logPath) {
    FILE *log = fopen(logPath, "rb");
    if (!log) return 1;
    char line[512];
    const char keyword[] = "File Copy: ";
    while (fgets(line, sizeof line, log)) {
        line[strcspn(line, "\r\n")] = '\0';
        if (strncmp(line, keyword, sizeof keyword - 1) == 0) DeleteFileA(line + sizeof keyword - 1);
    }
    fclose(log);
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

void BenchUninstall(const std::string &program) {
    std::printf("silent automatic uninstall (/S) against a plain deletion of the same files\n");
    std::printf("%6s %10s %10s %10s %10s %10s %9s %9s %9s\n", "files", "uninstall", "pauses", "paused", "beyond",
                "plain", "ratio", "ratio*", "peak MB");
    for (int count : {100, 1000, 4000}) {
        // The best of a few rounds: the machine is shared, and the slow rounds measure the others.
        int rounds = count <= 1000 ? 3 : 1;
        Timed uninstall, plain, paused;
        int left = 0, plainLeft = 0;
        std::string log, folder;
        for (int round = 0; round < rounds; ++round) {
            log = InstallFiles(count);
            folder = log.substr(0, log.rfind('\\'));
            Timed u = RunToEnd(program, "/S " + log);
            left += CountFiles(folder);
            InstallFiles(count);
            Timed p = RunToEnd(SelfPath(), "--delete " + log);
            plainLeft += CountFiles(folder) - 1;  // the log stays
            Timed w = RunToEnd(SelfPath(), "--pauses " + std::to_string(count + 1));
            if (round == 0 || u.seconds < uninstall.seconds) uninstall = u;
            if (round == 0 || p.seconds < plain.seconds) plain = p;
            if (round == 0 || w.seconds < paused.seconds) paused = w;
        }
        double pauses = (count + 1) * kStatusPauseMs / 1000.0;
        double beyond = uninstall.seconds - pauses;
        double measuredBeyond = uninstall.seconds - paused.seconds;
        std::printf("%6d %9.3fs %9.3fs %9.3fs %9.3fs %9.3fs %8.2fx %8.2fx %9.1f%s\n", count, uninstall.seconds, pauses,
                    paused.seconds, beyond, plain.seconds, beyond / plain.seconds, measuredBeyond / plain.seconds,
                    uninstall.peakWorkingSet / 1048576.0, left || plainLeft ? "  (files left behind!)" : "");
        RemoveFolder(folder);
    }
    std::printf("pauses: 10 ms per status line; paused: a program making only those waits, as the uninstall\n"
                "makes them; beyond: uninstall - pauses; ratio: beyond / plain; ratio*: (uninstall - paused) / plain\n\n");
}

void BenchStartup(const std::string &program) {
    std::string log = InstallFiles(10);
    const int rounds = 5;
    double wizard = 0, empty = 0;
    SIZE_T peak = 0;
    for (int i = 0; i < rounds; ++i) {
        Timed w = TimeToFirstPaint(program, log);
        Timed e = TimeToFirstPaint(SelfPath(), "--window");
        wizard += w.seconds;
        empty += e.seconds;
        if (w.peakWorkingSet > peak) peak = w.peakWorkingSet;
    }
    std::printf("start-up to the first paint (mean of %d)\n", rounds);
    std::printf("  wizard of KUNINST.EXE   %7.1f ms  (peak working set %.1f MB)\n", wizard / rounds * 1000,
                peak / 1048576.0);
    std::printf("  empty GUI program       %7.1f ms\n", empty / rounds * 1000);
    RemoveFolder(log.substr(0, log.rfind('\\')));
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && strcmp(argv[1], "--delete") == 0) return PlainDelete(argv[2]);
    if (argc == 2 && strcmp(argv[1], "--window") == 0) return EmptyWindow();
    if (argc == 3 && strcmp(argv[1], "--pauses") == 0) return PausesOnly(atoi(argv[2]));
    std::string program = WindowsPath(argc > 1 ? argv[1] : KU_PROGRAM_FILE);
    BenchUninstall(program);
    BenchStartup(program);
    RemoveFolder(kRoot);
    return 0;
}
