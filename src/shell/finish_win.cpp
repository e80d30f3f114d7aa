// The end of a run: the restart prompt and the end of run with the restart of the machine.
#include "shell/finish.h"

#include <cstdlib>
#include <cstring>

#include "base/messages.h"
#include "base/paths.h"
#include "base/runstate.h"
#include "base/sizes.h"
#include "base/text.h"
#include "log/model.h"
#include "shell/background.h"
#include "shell/relaunch.h"
#include "shell/restart_ids.h"
#include "shell/startup_state.h"
#include "ui/widen.h"
#include "uninstall/lowered.h"
#include "engine/gate.h"

void AskToRestart() {
    // A silent run restarts without asking; an unattended one neither asks nor restarts.
    if (!runState.restartNeeded || runState.silent) return;
    char caption[256];
    char text[512];
    LoadMessageText(runState.instance, MSG_UNINSTALL, caption, sizeof caption);
    LoadMessageText(runState.instance, MSG_RESTART_QUESTION, text, sizeof text);
    if (MessageBoxA(runState.wizardWindow, text, caption, MB_OKCANCEL) == IDCANCEL) runState.restartNeeded = 0;
}

bool RestartProgramPath(char *buffer, unsigned size) {
    char directory[256];
    UINT n = GetWindowsDirectoryA(directory, sizeof directory);
    if (n == 0 || n >= sizeof directory) return false;
    if (!CopyText(buffer, size, directory)) return false;
    if (buffer[strlen(buffer) - 1] != '\\' && !AppendText(buffer, size, "\\")) return false;
    return AppendText(buffer, size, "_MSRSTRT.EXE");
}

bool WriteRestartProgram(const char *path) {
    HRSRC found = FindResourceA(runState.instance, MAKEINTRESOURCEA(RESTART_PROGRAM_RESOURCE),
                                MAKEINTRESOURCEA(RESTART_PROGRAM_TYPE));
    DWORD size = found ? SizeofResource(runState.instance, found) : 0;
    HGLOBAL loaded = found ? LoadResource(runState.instance, found) : nullptr;
    if (!loaded) return false;
    bool written = false;
    const void *bytes = LockResource(loaded);
    HFILE file = bytes ? GateCreateFile(path) : HFILE_ERROR;  // an existing file is truncated
    if (file != HFILE_ERROR) {
        written = size > 0 && _lwrite(file, static_cast<LPCCH>(bytes), size) == size;
        _lclose(file);
        // A cut program would start and crash, or fail to start with a message; leave none.
        if (!written) GateDeleteFile(path);
    }
    FreeResource(loaded);
    return written;
}

namespace {

void ReleaseCtl3d() {
    // Unregistered even when the registration failed, as the library expects one call per load.
    if (startup.ctl3dUnregister) startup.ctl3dUnregister(runState.instance);
    if (startup.ctl3dLibrary) FreeLibrary(startup.ctl3dLibrary);
    startup.ctl3dUnregister = nullptr;
    startup.ctl3dLibrary = nullptr;
    ctl3dSubclassDlgEx = nullptr;
}

void FreeText(char *&text) {
    free(text);
    text = nullptr;
}

void DeleteFont(HFONT &font) {
    if (font) DeleteObject(font);
    font = nullptr;
}

// Whether this run restarts the machine: a restart is needed and still wanted, and the run is not
// unattended. An unattended run leaves the restart to whoever started it, with every replacement
// and deletion pending, and writes no restart program that nothing would start.
bool RestartsMachine() { return runState.restartNeeded && !runState.unattended; }

// Writes the restart program into the Windows directory on Windows NT; false when none was written.
bool PrepareRestartProgram(char *path, unsigned size) {
    if (!RestartsMachine() || runState.platform != PLATFORM_NT) return false;
    return RestartProgramPath(path, size) && WriteRestartProgram(path);
}

// On Windows NT only a process holding the shutdown privilege may restart: the restart program
// enables it and restarts. Elsewhere the program restarts the machine itself.
void RestartMachine(const char *restartProgram, bool written) {
    if (!RestartsMachine()) return;
    if (runState.platform != PLATFORM_NT) {
        ExitWindowsEx(EWX_REBOOT, 0);  // a refusal leaves the replacements for the next restart
        return;
    }
    if (!written) return;  // nothing to start
    char command[TEXT_SIZE + 2];
    bool quoted = strchr(restartProgram, ' ') != nullptr;  // the system takes the first word as the program
    if (!FormatText(command, sizeof command, quoted ? "\"%s\"" : "%s", restartProgram)) return;
    WinExec(command, SW_SHOW);  // a failed start leaves the replacements for the next restart
}

}  // namespace

// The self-removal step, only after a run that ended done: a cancelled or incomplete run keeps the
// program and its settings for the run that finishes the job (the in-use rule, the status
// template). An in-place run deletes its settings file. A run with a temporary copy starts that
// copy when the uninstall asked to delete the program's own file; the copy waits for this process
// to end and removes the program. The running program's own file is never asked to be deleted
// here: Windows refuses it anyway, and elsewhere it would go even when the log did not list it.
void RemoveSelf() {
    if (runState.cancelled || runState.recordLeftUndone) return;
    if (startup.inPlaceRun) {
        char path[TEXT_SIZE];
        if (!OwnProgramFile(path, sizeof path)) return;
        size_t n = strlen(path);
        if (n < 3) return;
        memcpy(path + n - 3, "INI", 3);
        GateDeleteFile(path);  // a missing settings file is fine
        return;
    }
    // Only a copy made by this run is started: an older QXR1A2B.EXE may be another program's.
    if (runState.ownFileTouched && startup.tempCopyMade) StartRelaunchedCopy(startup.tempCopyPath, startup.logDirectory);
}

void EndOfRun() {
    if (runState.mainWindow) DestroyWindow(runState.mainWindow);
    DrainUntilQuit();
    runState.mainWindow = nullptr;
    ReleaseCtl3d();
    FreeText(runState.settingsPath);
    FreeText(runState.ownProgramPath);
    FreeItemModel();  // the records, the lists, productTitle, systemDirectory and the sub-system name
    ReleaseStartupResources();
    char restartProgram[TEXT_SIZE];
    bool written = PrepareRestartProgram(restartProgram, sizeof restartProgram);
    DeleteFont(runState.titleFont);
    RemoveSelf();
    CloseLoweredCounters();  // the log's note is let go last, just before a restart
    FreeText(runState.scratchBuffer);
    if (runState.gradientPalette) DeleteObject(runState.gradientPalette);
    runState.gradientPalette = nullptr;
    RestartMachine(restartProgram, written);
}
