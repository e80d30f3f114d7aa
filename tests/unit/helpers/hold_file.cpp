// Test helper: keeps the file named on its command line open without sharing, so that no other
// process can write, replace or delete it, until the test ends this process (at most a minute).
// Once the file is held it signals that it is ready (ready_signal.h).
#include <windows.h>

#include "ready_signal.h"

// With a second argument "share-read" others may still read the file, but not write it.
int main(int argc, char **argv) {
    if (argc != 2 && argc != 3) return 2;
    DWORD sharing = argc == 3 && lstrcmpiA(argv[2], "share-read") == 0 ? FILE_SHARE_READ : 0;
    HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    SignalReady();
    Sleep(60000);
    CloseHandle(file);
    return 0;
}
