// The run: start-up, then the log, the wizard and the uninstall, then the end of run.
#pragma once
#include <windows.h>

#include "shell/startup_state.h"

// DetectPlatform - sets platform and newShell of RunState from the system's version.
void DetectPlatform();

// RunProgram - the whole run of the program; returns the process exit code (ExitCode).
int RunProgram(HINSTANCE instance, const char *commandTail);
