// RunState - the process-wide state of the shell; every field is zero at start, except the status
// pause, which holds the designed 10 ms until the settings file says otherwise.
#pragma once
#include <cstdint>

#include "base/platform.h"

enum : int32_t { PLATFORM_NT = 1, PLATFORM_OTHER = 2 };

// The platform as the system reports it: its platform id (2 for Windows NT) and major version.
struct PlatformFacts {
    int32_t platform;  // PLATFORM_NT or PLATFORM_OTHER
    int32_t newShell;  // major version 4 or later
};

// PlatformOf - the platform and the shell's age from the version the system reports: Windows NT by
// its platform id whatever its version, so that the 10.0 that Windows 10 and 11 report to a program
// naming them in its manifest is NT with a new shell, as 4.0 and 6.x are.
PlatformFacts PlatformOf(uint32_t platformId, uint32_t majorVersion);

// The wait after each status line as designed, and the most the settings file may ask for.
enum : uint32_t { STATUS_PAUSE_DEFAULT_MS = 10, STATUS_PAUSE_MAX_MS = 1000 };

struct RunState {
    int32_t platform;        // PLATFORM_NT or PLATFORM_OTHER, settled first
    int32_t newShell;        // major version 4 or later
    int32_t silent;          // /S or /N
    // /N: no window or box ever, no open-file dialog, and the machine is never restarted: a needed
    // restart is left to whoever started the run, with the replacements pending.
    int32_t unattended;
    int32_t rollback;        // /R or the wizard's rollback page
    int32_t relaunched;      // lower-case /z
    int32_t cancelled;       // the user confirmed Cancel
    int32_t finished;        // the user pressed the final page's button
    int32_t restartNeeded;   // a replacement at restart was scheduled
    int32_t ownFileTouched;  // the uninstall asked to delete the program's own file
    // A record the log names stayed undone: the reader could not take it (the log was read only in
    // part), or its change failed or was given up. The log is then kept for a later run, never
    // deleted or cut, and the run ends with the exit code for an incomplete job. Whoever leaves a
    // record undone before the log is settled sets it; nothing clears it.
    int32_t recordLeftUndone;
    volatile int32_t waitPending;  // a timed wait is in progress; WM_TIMER clears it
    char *ownProgramPath;    // TEXT_SIZE bytes, long form
    char *settingsPath;      // TEXT_SIZE bytes, the program path with INI for its last three characters
    char *scratchBuffer;     // SCRATCH_SIZE bytes
    char *windowTitle;       // title from the command line, or null when none was given
    HINSTANCE instance;
    HWND mainWindow;
    HWND wizardWindow;
    int32_t ctl3dRegistered;
    // Appearance, filled from the settings file.
    int32_t startColour[3];  // red, green, blue of the first band as read
    int32_t colourDelta[3];  // end minus start, per channel
    int32_t noBackground;
    BYTE fontCharSet;
    HFONT titleFont;
    int32_t screenWidth;
    int32_t screenHeight;
    HPALETTE gradientPalette;
    // How the run goes, filled from the settings file.
    uint32_t statusPause = STATUS_PAUSE_DEFAULT_MS;  // milliseconds pumped after each status line
    uint32_t removeInUseAtRestart;  // 1: a file in use is deleted at the next restart instead of staying
    // Folders that stand for the Windows and the system directory, or null for the system's own:
    // tests point them into their sandbox, so that a removal that fails to spare them harms only
    // the stand-in.
    const char *windowsDirectory;
    const char *systemDirectory;
};

extern RunState runState;
