// Benchmark of the install log reader at full list capacity: generates a log whose records fill
// every one of the twelve lists (about 50,000 records), reads it, and prints the wall time, the
// time per record, the peak memory and the share of the time that the file-existence checks and
// the repeat searches take. Prints figures; it passes or fails nothing.
//   bench_reader [--root DIR]     natively DIR stands for the drives (default: a temporary folder)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/paths.h"
#include "log/linereader.h"
#include "log/model.h"
#include "log/reader.h"
#include "log/scan.h"
#include "base/platform.h"
#include "bench_root.h"
#include "base/text.h"
#include "base/runstate.h"
#include "base/text.h"
#ifdef _WIN32
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace {
using Clock = std::chrono::steady_clock;
constexpr char kBench[] = "C:\\KUBENCH";
constexpr int kCount = ITEM_CAPACITY;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

std::string Numbered(const char *prefix, int i, const char *suffix = "") {
    char text[64];
    FormatText(text, sizeof text, "%s%04d%s", prefix, i, suffix);
    return text;
}

void WriteFile(const std::string &path, const std::string &content) {
    HFILE file = _lcreat(path.c_str(), 0);
    if (file == HFILE_ERROR) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        exit(1);
    }
    _lwrite(file, content.data(), static_cast<UINT>(content.size()));
    _lclose(file);
}

#ifdef _WIN32
// Sets the last write time of a file to an hour before now (back) or to now. Wine's profile calls
// read a file again at every call while its write time is within about two seconds of now (a
// file system may keep times to two seconds only); an installer's INI file is older than that
// when its product is removed.
void SetWriteTime(const char *path, bool back) {
    HANDLE file = CreateFileA(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time;
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    if (back) time.QuadPart -= 3600ull * 10000000ull;  // in units of 100 ns
    now.dwLowDateTime = time.LowPart;
    now.dwHighDateTime = time.HighPart;
    SetFileTime(file, nullptr, nullptr, &now);
    CloseHandle(file);
}
#endif

std::string SystemDirectory() {
    char buffer[MAX_PATH];
    GetSystemDirectoryA(buffer, sizeof buffer);
    return buffer;
}

// The files, INI entries and log of the benchmark; returns the log and counts its records.
std::string Generate(int &records, std::vector<std::string> &existing) {
    std::string win32s = SystemDirectory() + "\\WIN32S";
    for (const std::string &folder : {std::string(kBench), std::string(kBench) + "\\P", win32s})
        CreateDirectoryA(folder.c_str(), nullptr);
    std::string ini;
    std::string log = "***  BENCH\r\nTitle: Benchmark INSTALLATION\r\nManufacturer: Korvel\r\n";
    records = 0;
    for (int i = 0; i < kCount; i++) {
        std::string file = std::string(kBench) + "\\P\\" + Numbered("F", i, ".DLL");
        std::string system = win32s + "\\" + Numbered("S", i, ".DLL");
        WriteFile(file, "x");
        WriteFile(system, "x");
        existing.push_back(file);
        existing.push_back(system);
        ini += Numbered("K", i, "=new\r\n");
        log += "File Copy: " + file + "\r\nBackup Copy: C:\\KUBENCH\\BAK\\" + Numbered("F", i, ".DLL") + "\r\n";
        log += "File Copy: " + system + "\r\n";
        log += "File Edit: " + file + "\r\nBackup Copy: C:\\KUBENCH\\EDIT\\" + Numbered("F", i, ".DLL") + "\r\n";
        log += "Made Dir: " + std::string(kBench) + "\\" + Numbered("D", i) + "\r\n";
        log += "INI New: \r\nINI File: " + file + "\r\n";
        log += "INI File: C:\\KUBENCH\\BENCH.INI\r\nINI Sect: S\r\nINI Item: " + Numbered("K", i) +
               "\r\nINI Val: new\r\nINI Old: old\r\n";
        log += "RegDB Key: Software\\Korvel\\" + Numbered("K", i) + "\r\nRegDB Val: v\r\nRegDB Root: 2\r\n";
        log += "RegDB Tree: Software\\Korvel\\" + Numbered("T", i) + "\r\nRegDB Root: 1\r\n";
        log += "RegDB Key: Software\\Korvel\\" + Numbered("E", i) + "\r\nRegDB Val: v\r\nRegDB Name: N\r\n"
               "RegDB Type: 2\r\nRegDB Root: 2\r\nRegDB Old: one\r\nRegDB Old: two\r\n";
        log += "Icon Group: Korvel\r\nIcon Name: " + Numbered("Icon ", i) + "\r\nIcon Cmd: C:\\KUBENCH\\A.EXE\r\n";
        log += "Execute Path: " + Numbered("C:\\KUBENCH\\RUN", i, ".EXE") + "\r\nExecute Name: Run\r\n";
        log += "Create Service: " + Numbered("KorvelService", i) + "\r\n";
        records += 12;
    }
    WriteFile("C:\\KUBENCH\\BENCH.INI", "[S]\r\n" + ini);
#ifdef _WIN32
    SetWriteTime("C:\\KUBENCH\\BENCH.INI", true);  // the host layer's profile calls keep nothing
#endif
    // A second section repeats a tenth of every record: repeats are searched from the front.
    log += "***  UPGRADE\r\n";
    for (int i = 0; i < kCount; i += 10) {
        log += "Create Service: " + Numbered("KorvelService", i) + "\r\n";
        log += "File Copy: " + existing[2 * static_cast<size_t>(i)] + "\r\n";
        log += "Add Device: " + existing[2 * static_cast<size_t>(i)] + "\r\n";
        log += "Self-Register: " + existing[2 * static_cast<size_t>(i) + 1] + "\r\n";
        records += 4;
    }
    CreateDirectoryA("C:\\KUBENCH\\LOG", nullptr);
    WriteFile("C:\\KUBENCH\\LOG\\INSTALL.LOG", log);
    return log;
}

size_t PeakMemoryKb() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize / 1024;
#else
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<size_t>(usage.ru_maxrss);
#endif
}

// The reader's own work on every line, made again outside it: reading the log line by line, testing
// each line against the record keywords in the reader's order (and the two marker lines), and making
// the digests of the records' keys. Returns the seconds of each part.
struct LineWork {
    double reading;
    double keywords;
    double digests;
};
LineWork TimeLineWork(const char *logPath) {
    static const std::string_view kKeywords[] = {
        keyword::fileCopy,   keyword::shellLink, keyword::fileOverwrite, keyword::fileEdit,  keyword::createService,
        keyword::addDevice,  keyword::selfRegister, keyword::iniNew,     keyword::iniFile,   keyword::executePath,
        keyword::executeProgram, keyword::iconGroup, keyword::subSystem, keyword::madeDir,   keyword::fileTree,
        keyword::regTree,    keyword::regKey};
    std::vector<std::string> lines;
    static char line[LOG_LINE_SIZE];
    LineWork work{};
    auto start = Clock::now();
    HFILE file = _lopen(logPath, OF_READ);
    ResetLineReader();
    for (;;) {
        ReadLine(line, sizeof line, file, 0);
        if (!line[0]) break;
        lines.push_back(line);
    }
    _lclose(file);
    work.reading = Seconds(start);
    start = Clock::now();
    int matched = 0;
    for (const std::string &text : lines) {
        matched += EqualsNoCase(text, "Non-System File:") + EqualsNoCase(text, "Shared DLL counter ignored:");
        for (std::string_view keyword : kKeywords) {
            if (!StartsWithNoCase(text, keyword)) continue;
            matched++;
            break;
        }
    }
    work.keywords = Seconds(start);
    start = Clock::now();
    uint32_t digests = 0;
    for (const std::string &text : lines) digests += NoCaseDigest(text.substr(text.find(':') + 1));
    work.digests = Seconds(start);
    (void)matched;  // counted only so that the tests are not left out as unused
    (void)digests;
    return work;
}

// The seconds of one INI present value asked of a file written just now, which Wine's profile calls
// read again whole; averaged over 50 calls. Natively the same call as any other.
double FreshProfileCall() {
    double total = 0;
    for (int i = 0; i < 50; i++) {
#ifdef _WIN32
        SetWriteTime("C:\\KUBENCH\\BENCH.INI", false);
#endif
        char value[256];
        auto start = Clock::now();
        GetPrivateProfileStringA("S", Numbered("K", i * 80).c_str(), "", value, sizeof value, "C:\\KUBENCH\\BENCH.INI");
        total += Seconds(start);
    }
#ifdef _WIN32
    SetWriteTime("C:\\KUBENCH\\BENCH.INI", true);
#endif
    return total / 50;
}

// The self-registration lines as the reader reads them: reads a log of only the section, title,
// installed-file and self-registration lines of the benchmark's log into a new model. Returns its
// seconds; files counts its file records and checks holds the seconds of their existence checks.
double ReadSelfRegistration(const std::string &log, int &files, double &checks) {
    constexpr char kPart[] = "C:\\KUBENCH\\LOG\\SELFREG.LOG";
    std::string part;
    std::vector<std::string> paths;
    for (size_t at = 0, end; at < log.size(); at = end + 2) {
        end = log.find("\r\n", at);
        std::string_view line(log.data() + at, end - at);
        if (line.substr(0, 11) == "File Copy: ") paths.emplace_back(line.substr(11));
        if (line.substr(0, 3) == "***" || line.substr(0, 6) == "Title:" || line.substr(0, 11) == "File Copy: " ||
            line.substr(0, 15) == "Self-Register: ")
            part.append(line).append("\r\n");
    }
    WriteFile(kPart, part);
    FreeItemModel();
    if (!AllocateItemModel()) return 0;
    char logDirectory[TEXT_SIZE];
    auto start = Clock::now();
    ReadInstallLog(kPart, logDirectory);
    double read = Seconds(start);
    start = Clock::now();
    for (const std::string &path : paths) GetFileAttributesA(path.c_str());
    checks = Seconds(start);
    files = static_cast<int>(paths.size());
    DeleteFileA(kPart);
    return read;
}

void Clean(const std::vector<std::string> &existing) {
    for (const std::string &path : existing) DeleteFileA(path.c_str());
    DeleteFileA("C:\\KUBENCH\\BENCH.INI");
    DeleteFileA("C:\\KUBENCH\\LOG\\INSTALL.LOG");
    RemoveDirectoryA("C:\\KUBENCH\\LOG");
    RemoveDirectoryA("C:\\KUBENCH\\P");
    RemoveDirectoryA("C:\\KUBENCH");
    RemoveDirectoryA((SystemDirectory() + "\\WIN32S").c_str());
}
}  // namespace

int main(int argc, char **argv) {
    BenchRoot root;
    if (!root.Set(argc, argv)) return 1;
    runState.platform = PLATFORM_NT;
    runState.newShell = 1;
    int records = 0;
    std::vector<std::string> existing;
    auto start = Clock::now();
    std::string log = Generate(records, existing);
    double generate = Seconds(start);

    if (!AllocateItemModel()) return 1;
    char logDirectory[TEXT_SIZE];
    start = Clock::now();
    int result = ReadInstallLog("C:\\KUBENCH\\LOG\\INSTALL.LOG", logDirectory);
    double read = Seconds(start);

    // The existence checks the reader made: one per file record (the files and the INI files).
    start = Clock::now();
    int checks = 0;
    for (int pass = 0; pass < 2; pass++) {
        for (const std::string &path : existing) {
            if (pass == 1 && path.find("WIN32S") != std::string::npos) continue;
            checks += GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        }
    }
    double existence = Seconds(start) * (records > 0 ? 1.0 : 0.0);

    // The present values of the changed INI entries, asked once per entry.
    start = Clock::now();
    for (int i = 0; i < kCount; i++) {
        char value[256];
        GetPrivateProfileStringA("S", Numbered("K", i).c_str(), "", value, sizeof value, "C:\\KUBENCH\\BENCH.INI");
    }
    double profile = Seconds(start);

    // The short form of every created directory, for logDirectory, with the lookups kept as the
    // reader keeps them: their common folder is looked up once, each directory once.
    start = Clock::now();
    KeepPathLookups(true);
    for (int i = 0; i < kCount; i++) {
        char path[256];
        CopyText(path, std::string(kBench) + "\\" + Numbered("D", i) + "\\");
        NormalizePath(path, sizeof path, false);
    }
    KeepPathLookups(false);
    double normalize = Seconds(start);

    // The long forms of the installed files, made once for the self-registration lines.
    start = Clock::now();
    for (const std::string &path : existing) {
        char form[256];
        CopyText(form, path);
        NormalizePath(form, sizeof form, true);
    }
    double longForms = Seconds(start);

    LineWork lineWork = TimeLineWork("C:\\KUBENCH\\LOG\\INSTALL.LOG");
    double freshProfile = FreshProfileCall();

    // The repeat searches at capacity: a search through a full list for a path it does not hold.
    start = Clock::now();
    int found = 0;
    for (int i = 0; i < 100; i++) {
        for (int32_t j = 0; j < PrivateFileList.count; j++)
            found += EqualsNoCase(PrivateFileList.items[j]->path, "C:\\KUBENCH\\P\\X9999.DLL");
    }
    double scan = Seconds(start) / 100;

    // The three file lists are searched through their paths' digests: a scan compares numbers, and
    // paths only where the digests agree.
    std::vector<uint32_t> digests;
    for (int32_t j = 0; j < PrivateFileList.count; j++) digests.push_back(NoCaseDigest(PrivateFileList.items[j]->path));
    start = Clock::now();
    for (int i = 0; i < 100; i++) {
        const char *probe = "C:\\KUBENCH\\P\\X9999.DLL";
        uint32_t digest = NoCaseDigest(probe);
        for (size_t j = 0; j < digests.size(); j++)
            if (digests[j] == digest) found += EqualsNoCase(PrivateFileList.items[j]->path, probe);
    }
    double digestScan = Seconds(start) / 100;

    int32_t counts[] = {PrivateFileList.count, SystemFileList.count, EditedFileList.count, DirectoryList.count,
                        IniFileList.count,     IniEditList.count,    RegKeyList.count,     RegTreeList.count,
                        RegEditList.count,     IconList.count,       ProgramList.count,    ServiceList.count};
    printf("install log reader at capacity (%s)\n",
#ifdef _WIN32
           "Windows"
#else
           "native host layer"
#endif
    );
    printf("  log: %zu bytes, %d records in 2 sections, generated in %.2f s\n", log.size(), records, generate);
    printf("  result %d; list counts:", result);
    for (int32_t count : counts) printf(" %d", count);
    printf("\n");
    printf("  read: %.3f s wall, %.2f us per record\n", read, read * 1e6 / records);
    printf("  file-existence checks: %d calls take %.3f s, %.0f%% of the read\n", 2 * kCount + 2 * kCount,
           existence, read > 0 ? 100.0 * existence / read : 0.0);
    // A list filled to capacity cost n(n-1)/2 comparisons; a full scan costs n.
    double fill = scan * (kCount - 1) / 2.0;
    double digestFill = digestScan * (kCount - 1) / 2.0;
    double searches = 12 * digestFill;
    printf("  repeat searches: one scan of a full list %.1f us (%.1f us through the digests); filling one list "
           "%.3f s (%.3f s); all twelve lists through their digests about %.3f s, %.0f%% of the read\n",
           scan * 1e6, digestScan * 1e6, fill, digestFill, searches, read > 0 ? 100.0 * searches / read : 0.0);
    printf("  INI present values: %d calls take %.3f s, %.0f%% of the read\n", kCount, profile,
           read > 0 ? 100.0 * profile / read : 0.0);
    printf("  short forms of created directories: %d calls take %.3f s, %.0f%% of the read\n", kCount, normalize,
           read > 0 ? 100.0 * normalize / read : 0.0);
    printf("  long forms of the installed files for self-registration: %zu calls take %.3f s, %.0f%% of the read\n",
           existing.size(), longForms, read > 0 ? 100.0 * longForms / read : 0.0);
    double unavoidable = existence + profile + normalize;
    printf("  the calls the read cannot avoid (existence checks, INI present values, short forms): %.3f s; "
           "read / those calls %.2fx\n",
           unavoidable, unavoidable > 0 ? read / unavoidable : 0.0);
    printf("  the reader's own work on every line, made again outside it: reading the lines %.3f s (%.0f%%), "
           "testing them against the record keywords %.3f s (%.0f%%), the keys' digests %.3f s (%.0f%%)\n",
           lineWork.reading, read > 0 ? 100.0 * lineWork.reading / read : 0.0, lineWork.keywords,
           read > 0 ? 100.0 * lineWork.keywords / read : 0.0, lineWork.digests,
           read > 0 ? 100.0 * lineWork.digests / read : 0.0);
    printf("  INI present value of a file written just now: %.0f us a call, against %.0f us of one written earlier\n",
           freshProfile * 1e6, profile * 1e6 / kCount);
    size_t peak = PeakMemoryKb();
    int selfRegisteredFiles = 0;
    double selfRegisteredChecks = 0;
    double selfRegistration = ReadSelfRegistration(log, selfRegisteredFiles, selfRegisteredChecks);
    printf("  self-registration lines as the reader reads them: a log of the %d installed-file records and the "
           "%d self-registration lines reads in %.3f s, %.3f s of it the files' existence checks\n",
           selfRegisteredFiles, (kCount + 9) / 10, selfRegistration, selfRegisteredChecks);
    printf("  peak memory: %zu KB\n", peak);
    (void)checks;
    (void)found;
    FreeItemModel();
    Clean(existing);
    return 0;
}
