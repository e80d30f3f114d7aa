// The self-copy relaunch: starting the temporary copy at the end of a run, and the copy's own run.
#include <cstdlib>
#include <cstring>

#include "base/paths.h"
#include "base/runstate.h"
#include "base/sizes.h"
#include "base/text.h"
#include "engine/files.h"
#include "shell/background.h"
#include "shell/relaunch.h"
#include "shell/startup_state.h"
#include "engine/gate.h"

void StartRelaunchedCopy(const char *copyPath, const char *logDirectory) {
    char program[TEXT_SIZE];
    if (!OwnProgramFile(program, sizeof program)) return;
    // Short forms: the command holds 255 characters, and blanks need quotes (short names have none).
    NormalizePath(program, sizeof program, false);
    char copy[TEXT_SIZE];
    if (!CopyText(copy, copyPath)) return;
    NormalizePath(copy, sizeof copy, false);
    char command[TEXT_SIZE];
    if (!BuildRelaunchCommand(command, sizeof command, copy, program, logDirectory)) return;
    WinExec(command, SW_SHOW);  // a failed start changes nothing more: the program file stays
}

namespace {

// A file opened for reading while another process may still run it or be reading it.
HANDLE OpenForReading(const char *path) {
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool ReadFull(HANDLE file, char *buffer, DWORD size) {
    DWORD got = 0;
    return ReadFile(file, buffer, size, &got, nullptr) && got == size;  // a short read is a failure
}

bool SameContents(HANDLE a, HANDLE b) {
    // Program files stay far below 4 GB; GetFileSize works on every Win32 system.
    DWORD sizeA = GetFileSize(a, nullptr);
    DWORD sizeB = GetFileSize(b, nullptr);
    if (sizeA == INVALID_FILE_SIZE || sizeA != sizeB) return false;
    enum : DWORD { CHUNK = 65536 };
    char *bufferA = static_cast<char *>(malloc(CHUNK));
    char *bufferB = static_cast<char *>(malloc(CHUNK));
    bool same = bufferA && bufferB;
    for (DWORD left = sizeA; same && left > 0;) {
        DWORD piece = left < CHUNK ? left : CHUNK;
        same = ReadFull(a, bufferA, piece) && ReadFull(b, bufferB, piece) && memcmp(bufferA, bufferB, piece) == 0;
        left -= piece;
    }
    free(bufferA);
    free(bufferB);
    return same;
}

// Whether path holds the same bytes as this program. The copy was made from the program that
// started it, so only that program matches; any other file named after /z is left alone, so that a
// mistyped /z (for the in-place /Z) cannot delete a log or a document.
bool IsCopyOfThisProgram(const char *path) {
    char own[TEXT_SIZE];
    if (!OwnProgramFile(own, sizeof own)) return false;
    HANDLE mine = OpenForReading(own);
    HANDLE other = OpenForReading(path);
    bool same = mine != INVALID_HANDLE_VALUE && other != INVALID_HANDLE_VALUE && SameContents(mine, other);
    if (mine != INVALID_HANDLE_VALUE) CloseHandle(mine);
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    return same;
}

// Removes the program file and the emptied folders; nothing at all when the named file is not the
// program.
void RemoveProgramAndFolders(const RelaunchTarget &target) {
    if (IsProgramFilePath(target) && GetFileAttributesA(target.programPath) != INVALID_FILE_ATTRIBUTES) {
        if (!IsCopyOfThisProgram(target.programPath)) return;
        GateDeleteFile(target.programPath);  // still running after the wait: it stays, nothing is retried
    }
    // Only emptied folders go; the Windows and system folders and short paths are never touched.
    if (target.programDirectory[0]) RemoveDirectoryTree(target.programDirectory, false);
    if (target.logDirectory[0]) RemoveDirectoryTree(target.logDirectory, false);
}

void FreeText(char *&text) {
    free(text);
    text = nullptr;
}

}  // namespace

void RunRelaunchedCopy(const char *remainder) {
    // The run that started this copy ends within a moment; until then its program file is in use.
    WaitWithMessages(1000);
    RelaunchTarget target;
    SplitRelaunchRemainder(remainder, &target);
    RemoveProgramAndFolders(target);

    if (runState.mainWindow) DestroyWindow(runState.mainWindow);
    DrainUntilQuit();
    runState.mainWindow = nullptr;
    ReleaseStartupResources();
    if (runState.titleFont) DeleteObject(runState.titleFont);
    runState.titleFont = nullptr;
    if (runState.gradientPalette) DeleteObject(runState.gradientPalette);
    runState.gradientPalette = nullptr;
    FreeText(runState.settingsPath);
    FreeText(runState.ownProgramPath);
    FreeText(runState.scratchBuffer);
    // No settings file is deleted: this is not an in-place run.
}
