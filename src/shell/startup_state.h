// What the start-up acquires and keeps for the rest of the run besides RunState; the end of run and
// the relaunched copy release it.
#pragma once
#include <windows.h>

#include <cstdint>

#include "base/sizes.h"
#include "shell/cmdline.h"

typedef BOOL(WINAPI *Ctl3dInstanceProc)(HINSTANCE instance);

// What the start-up keeps for the rest of the run besides RunState.
struct StartupState {
    char tail[TEXT_SIZE];              // the command tail
    char logBeside[TEXT_SIZE];         // with an empty tail, the INSTALL.LOG beside the program
    CommandLine commandLine;           // the tail's switches, log path and title
    char logPath[TEXT_SIZE];           // empty when none was given or chosen
    char logDirectory[TEXT_SIZE];      // filled by the log reader; empty until then
    char tempCopyPath[TEXT_SIZE];      // the temporary copy of the program (QXR1A2B.EXE)
    int32_t inPlaceRun;                // the tail began with /Z or /z: no temporary copy
    int32_t tempCopyMade;              // this run copied the program to tempCopyPath
    int32_t restartNeededByTheUninstall;  // restartNeeded before the restart question
    HGLOBAL wizardTemplate;            // dialog 106, loaded and locked
    HGLOBAL sharedFileTemplate;        // dialog 104
    HGLOBAL sidePictureResource;       // bitmap 106
    HMODULE ctl3dLibrary;              // CTL3D32.DLL when it loaded
    Ctl3dInstanceProc ctl3dUnregister; // its Ctl3dUnregister, when exported
};
extern StartupState startup;

// ReleaseStartupResources - deletes the side picture and releases the dialogs and the bitmap the
// start-up locked.
void ReleaseStartupResources();
