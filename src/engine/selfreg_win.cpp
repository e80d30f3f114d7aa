#include "engine/selfreg.h"

#include <windows.h>

#include "base/paths.h"
#include "base/sizes.h"
#include "base/text.h"

namespace {
constexpr size_t kCommandSize = 512;  // an executable's registration command line

template <typename Proc> Proc Entry(HMODULE library, const char *name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void *>(GetProcAddress(library, name)));
}

// Makes the file's directory (short form) current, so that the file finds its companions there.
void EnterFileDirectory(const char *path) {
    char directory[TEXT_SIZE];
    if (!FileDirectory(directory, sizeof directory, path)) return;  // too long to be a directory
    NormalizePath(directory, sizeof directory, false);  // stays as written when it cannot be
    SetCurrentDirectoryA(directory);
}

// Runs the executable with its registration switch and waits for it, without a time-out: its
// registration must be complete before the file is deleted.
void RunRegistrationProgram(const char *path, bool registration) {
    char shortPath[TEXT_SIZE];
    if (!CopyText(shortPath, path)) return;
    NormalizePath(shortPath, sizeof shortPath, false);  // blanks become short names where they exist
    char command[kCommandSize];
    if (!MakeRegistrationCommand(command, sizeof command, shortPath, registration)) return;  // a cut line could start another program
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return;  // a program that does not start registers nothing
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// Loads the library and calls its registration entry point; a library that does not load or has
// no such entry point is passed over.
void CallEntryPoint(const char *path, bool registration) {
    // A library that cannot load shows no system error box: the uninstall goes on quietly.
    UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryA(path);
    SetErrorMode(previousMode);
    if (!library) return;
    typedef HRESULT(WINAPI * RegistrationProc)();
    RegistrationProc entry = Entry<RegistrationProc>(library, registration ? "DllRegisterServer" : "DllUnregisterServer");
    if (entry) entry();  // what the component reports is its own affair
    FreeLibrary(library);
}

// Calls the library's entry point inside an OLE initialisation of this thread. S_FALSE means OLE
// was already initialised here: that counts too, and is balanced like S_OK. After a failure
// OleUninitialize must not be called, since it would end an initialisation that is not ours.
void RegisterLibrary(const char *path, bool registration) {
    HMODULE ole = LoadLibraryA("OLE32.DLL");
    if (!ole) return;
    typedef HRESULT(WINAPI * InitializeProc)(LPVOID);
    typedef void(WINAPI * UninitializeProc)();
    InitializeProc initialize = Entry<InitializeProc>(ole, "OleInitialize");
    UninitializeProc uninitialize = Entry<UninitializeProc>(ole, "OleUninitialize");
    if (initialize && SUCCEEDED(initialize(nullptr))) {
        CallEntryPoint(path, registration);  // freed again before OLE ends
        if (uninitialize) uninitialize();
    }
    FreeLibrary(ole);
}
}  // namespace

void SelfRegisterFile(const char *statusPrefix, const char *path, bool registration,
                      void (*showStatus)(const char *text)) {
    char status[LONG_TEXT_SIZE];
    CopyText(status, statusPrefix ? statusPrefix : "");
    ShortenPathForDisplay(status, sizeof status, path);
    if (showStatus) showStatus(status);

    char current[PATH_SIZE];
    char root[TEXT_SIZE];
    DWORD n = GetCurrentDirectoryA(sizeof current, current);
    // The root of the drive that was current, or else of the file's own drive.
    bool haveRoot = (n > 0 && n < sizeof current && DriveRoot(root, sizeof root, current)) ||
                    DriveRoot(root, sizeof root, path);
    EnterFileDirectory(path);
    if (IsExecutablePath(path)) RunRegistrationProgram(path, registration);
    else if (IsWin32Image(path)) RegisterLibrary(path, registration);
    // The file's directory must not stay current: a directory that is current cannot be removed.
    if (haveRoot) SetCurrentDirectoryA(root);
}
