// Benchmark of the guard's folder check: what comparing a folder by what it is (opening it and its
// parent for their volume and file index) costs on top of comparing its text. Prints figures.
//
//   bench_guard [--root DIR]   (natively, the host layer's file root; a temporary one by default)
//
// 1. The shared places and their identities asked of the system, once per run (the first check).
// 2. GuardOfFolder over 1000 existing product folders and over 1000 names of folders that are not
//    there, on the NT platform (text and identity) and as on the Windows 95 family (text only):
//    the time per folder, best of five rounds.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/places.h"
#include "base/platform.h"
#include "bench_root.h"
#include "base/runstate.h"
#include "engine/guard.h"
#include "log/model.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr char kRoot[] = "C:\\KUBENCHG";
constexpr int kFolders = 1000;

std::vector<std::string> FolderNames(const char *prefix) {
    std::vector<std::string> names;
    for (int n = 0; n < kFolders; n++) names.push_back(std::string(kRoot) + "\\" + prefix + std::to_string(n));
    return names;
}

// The best time per folder of five rounds of GuardOfFolder over folders; every answer must be
// GUARD_NONE (product folders), else the figure would time another path.
double PerFolder(const std::vector<std::string> &folders, bool &allNone) {
    double best = 1e9;
    for (int round = 0; round < 5; round++) {
        auto start = Clock::now();
        for (const std::string &folder : folders) allNone &= GuardOfFolder(folder) == GUARD_NONE;
        double seconds = Seconds(start);
        if (seconds < best) best = seconds;
    }
    return best / static_cast<double>(folders.size());
}

}  // namespace

int main(int argc, char **argv) {
    BenchRoot root;
    if (!root.Set(argc, argv)) return 1;
    CreateDirectoryA(kRoot, nullptr);
    // The names of folders not there lie in an empty folder: among the 1000 others each lookup would
    // go through all their names without regard to case, which times the folder, not the guard.
    CreateDirectoryA((std::string(kRoot) + "\\EMPTY").c_str(), nullptr);
    std::vector<std::string> existing = FolderNames("F"), missing = FolderNames("EMPTY\\NONE");
    for (const std::string &folder : existing) CreateDirectoryA(folder.c_str(), nullptr);
    bool allNone = true;
    std::printf("Guard of a folder (%d folders, best of 5 rounds):\n", kFolders);
    for (int32_t platform : {PLATFORM_NT, PLATFORM_OTHER}) {
        runState.platform = platform;
        ForgetSharedPlaces();
        auto start = Clock::now();
        const SharedPlaceList &places = SharedPlaces();
        double asked = Seconds(start);
        const char *name = platform == PLATFORM_NT ? "text and identity" : "text only (Windows 95 family)";
        std::printf("  %s: shared places asked once %.2f ms (%d places, %d identities)\n", name, asked * 1e3,
                    static_cast<int>(places.count), static_cast<int>(SharedIdentities().count));
        std::printf("    existing folder   %7.1f us\n", PerFolder(existing, allNone) * 1e6);
        std::printf("    folder not there  %7.1f us\n", PerFolder(missing, allNone) * 1e6);
    }
    for (const std::string &folder : existing) RemoveDirectoryA(folder.c_str());
    RemoveDirectoryA((std::string(kRoot) + "\\EMPTY").c_str());
    RemoveDirectoryA(kRoot);
    if (!allNone) std::printf("  a product folder was refused: the figures time the wrong path\n");
    return allNone ? 0 : 1;
}
