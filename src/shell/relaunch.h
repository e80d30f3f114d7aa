// The self-copy relaunch: the command that starts the temporary copy of the program when the
// uninstall asked to delete the program's own file, and what that copy reads from its command line.
// The texts are pure; relaunch_win.cpp starts and runs the copy.
#pragma once
#include <cstddef>

#include "base/sizes.h"
#include "shell/cmdline.h"

// BuildRelaunchCommand - "copy /z program logDirectory" in buffer (size bytes). The system takes the
// first blank-separated word of a command as the program to run and the copy splits its remainder
// at the first blank, so a copy path or program path with a blank is enclosed in double quotes.
// False, with nothing usable in buffer, when the command would not fit: a cut command would name
// some other folder to remove.
bool BuildRelaunchCommand(char *buffer, size_t size, const char *copyPath, const char *programPath,
                          const char *logDirectory);

// What a relaunched copy is to remove.
struct RelaunchTarget {
    char programPath[TEXT_SIZE];       // the program file of the run that started the copy
    char programDirectory[TEXT_SIZE];  // programPath up to its last backslash; may be empty
    char logDirectory[TEXT_SIZE];      // without its trailing backslash; empty when none
};

// SplitRelaunchRemainder - the program path (up to the first blank, or enclosed in double quotes),
// its directory, and the log directory (everything after that blank, its one trailing backslash
// dropped).
void SplitRelaunchRemainder(const char *remainder, RelaunchTarget *target);

// IsProgramFilePath - whether the program path names a file: it does not end in a backslash.
bool IsProgramFilePath(const RelaunchTarget &target);

// RunRelaunchedCopy - the run of the temporary copy: waits one second for the run that started it
// to end, deletes that run's program file when it is a copy of this program, removes the program's
// and the log's folders when they are empty, and releases what the start-up acquired. Windows only.
void RunRelaunchedCopy(const char *remainder);

// StartRelaunchedCopy - starts the temporary copy with the relaunch command; nothing happens when
// the command cannot be built. Windows only.
void StartRelaunchedCopy(const char *copyPath, const char *logDirectory);
