#include "shell/startup.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/paths.h"
#include "engine/replace.h"
#include "log/model.h"
#include "log/reader.h"
#include "shell/background.h"
#include "shell/exitcode.h"
#include "shell/finish.h"
#include "shell/relaunch.h"
#include "shell/report.h"
#include "shell/status.h"
#include "base/runstate.h"
#include "base/sizes.h"
#include "base/messages.h"
#include "shell/settings.h"
#include "base/text.h"
#include "ui/dialog_ids.h"
#include "ui/widen.h"
#include "ui/wizard.h"
#include "uninstall/driver.h"
#include "uninstall/lowered.h"
#include "engine/gate.h"

void DetectPlatform() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    PlatformFacts facts = PlatformOf(version.dwPlatformId, version.dwMajorVersion);
    runState.platform = facts.platform;
    runState.newShell = facts.newShell;
}

namespace {

enum : UINT { TEMP_COPY_NUMBER = 6699 };  // with the prefix "QXR": QXR1A2B, the same name every run

char *AllocateText(size_t size) { return static_cast<char *>(calloc(size, 1)); }

// Replaces the last three characters of path (an extension "EXE") by ext.
void ReplaceExtension(char *path, const char *ext) {
    size_t length = strlen(path);
    if (length >= 3) memcpy(path + length - 3, ext, 3);
}

// The program's own path in long form, the settings path beside it and the scratch buffer.
bool DeriveOwnPaths() {
    runState.ownProgramPath = AllocateText(TEXT_SIZE);
    runState.settingsPath = AllocateText(TEXT_SIZE);
    runState.scratchBuffer = AllocateText(SCRATCH_SIZE);
    if (!runState.ownProgramPath || !runState.settingsPath || !runState.scratchBuffer) return false;
    // A program path too long for the buffers leaves both empty: no file of the run is taken for
    // the program, and every setting and text keeps its built-in value.
    if (!OwnProgramFile(runState.ownProgramPath, TEXT_SIZE)) return true;
    NormalizePath(runState.ownProgramPath, TEXT_SIZE, true);  // stays as the system gave it when too long
    if (!OwnProgramFile(runState.settingsPath, TEXT_SIZE)) return true;
    ReplaceExtension(runState.settingsPath, "INI");
    return true;
}

// With an empty tail, the INSTALL.LOG beside the program (its path in short form where the volume
// has short names) becomes the log path, taken whole.
void FindDefaultLog() {
    if (startup.tail[0] || !runState.settingsPath[0]) return;  // no program path: nothing beside it
    char path[TEXT_SIZE];
    CopyText(path, runState.settingsPath);
    NormalizePath(path, sizeof path, false);
    char *name = FileNamePart(path);
    *name = '\0';
    if (!AppendText(path, "INSTALL.LOG")) return;  // a cut name would name some other file
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) CopyText(startup.logBeside, path);
}

// Copies the program into the temporary directory as QXR1A2B.EXE, overwriting an earlier copy.
// A failed copy is not reported: the run goes on as a run with a temporary copy.
void MakeTemporaryCopy() {
    char directory[TEXT_SIZE];
    char name[MAX_PATH];  // the system writes up to MAX_PATH characters here
    char ownPath[TEXT_SIZE];
    DWORD n = GetTempPathA(sizeof directory, directory);
    if (n == 0 || n >= sizeof directory) return;
    if (!GetTempFileNameA(directory, "QXR", TEMP_COPY_NUMBER, name)) return;  // no file is created
    ReplaceExtension(name, "EXE");
    if (!CopyText(startup.tempCopyPath, name)) {
        startup.tempCopyPath[0] = '\0';  // too long for the relaunch command: no copy
        return;
    }
    if (!OwnProgramFile(ownPath, sizeof ownPath)) return;
    if (!GateCopyFile(ownPath, startup.tempCopyPath)) return;
    startup.tempCopyMade = 1;
    DeleteAtRestart(startup.tempCopyPath);  // the copy goes at the next restart, started or not
}

void SetUpTemporaryCopy() {
    startup.inPlaceRun = StartsInPlace(startup.tail) ? 1 : 0;
    if (!startup.inPlaceRun) MakeTemporaryCopy();
}

HGLOBAL LoadAndLock(int id, LPCSTR type) {
    HRSRC found = FindResourceA(runState.instance, MAKEINTRESOURCEA(id), type);
    HGLOBAL loaded = found ? LoadResource(runState.instance, found) : nullptr;
    if (loaded) LockResource(loaded);
    return loaded;
}

// Dialogs 106 and 104 and bitmap 106 stay loaded for the whole run; the side picture is bitmap 106.
void LoadResources() {
    startup.wizardTemplate = LoadAndLock(DLG_WIZARD, MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    startup.sharedFileTemplate = LoadAndLock(DLG_SHARED_FILE, MAKEINTRESOURCEA(5));
    startup.sidePictureResource = LoadAndLock(BMP_SIDE_PICTURE, MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    LoadWizardPictures();
}

// The error boxes of the system an unattended run turns off; none in other runs.
UINT UnattendedErrorMode() {
    return runState.unattended ? SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX : 0;
}

// The whole tail is parsed, not the copy: a log path that the copy would cut is refused.
void ApplySwitches(const char *commandTail) {
    CommandLine &line = startup.commandLine;
    ParseRunCommand(commandTail, startup.logBeside, &line);
    runState.silent = line.silent;
    runState.unattended = line.unattended;
    // Nobody answers a box the system would show on its own (a disk not ready, a crash): such a
    // failure ends the call, or the process, with its code instead.
    if (runState.unattended) SetErrorMode(UnattendedErrorMode());
    runState.rollback = line.rollback;
    runState.relaunched = line.relaunched;
    runState.windowTitle = line.hasTitle ? line.title : nullptr;
}

typedef BOOL(WINAPI *GetOpenFileNameProc)(OPENFILENAMEA *dialog);

template <typename Proc> Proc Entry(HMODULE library, const char *name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void *>(GetProcAddress(library, name)));
}

// The optional 3-D control library: without it, or without one of its entry points, the program
// runs with plain controls.
void LoadCtl3d() {
    SetErrorMode(SEM_NOOPENFILEERRORBOX | UnattendedErrorMode());  // a missing library shows no error box; the mode stays
    startup.ctl3dLibrary = LoadLibraryA("CTL3D32.DLL");
    if (!startup.ctl3dLibrary) return;
    auto ctl3dRegister = Entry<Ctl3dInstanceProc>(startup.ctl3dLibrary, "Ctl3dRegister");
    startup.ctl3dUnregister = Entry<Ctl3dInstanceProc>(startup.ctl3dLibrary, "Ctl3dUnregister");
    auto ctl3dAutoSubclass = Entry<Ctl3dInstanceProc>(startup.ctl3dLibrary, "Ctl3dAutoSubclass");
    ctl3dSubclassDlgEx = Entry<Ctl3dSubclassDlgExProc>(startup.ctl3dLibrary, "Ctl3dSubclassDlgEx");
    if (!ctl3dRegister || !ctl3dRegister(runState.instance)) return;
    runState.ctl3dRegistered = 1;
    // The new shell draws 3-D controls itself; older shells get every dialog subclassed.
    if (!runState.newShell && ctl3dAutoSubclass) ctl3dAutoSubclass(runState.instance);
}

typedef BOOL(WINAPI *InitCommonControlsExProc)(const INITCOMMONCONTROLSEX *classes);

// The system's common controls. Where the manifest asks for version 6 (XP and later), the wizard's
// buttons, lists and texts and the prompts take the system's look once the library is in the
// process. Loaded by name: a static import would make the library a condition of starting, and
// systems before XP ignore the manifest and keep their plain controls. The library stays loaded
// for the whole run; a failure leaves the plain controls, which serve as well.
void LoadCommonControls() {
    HMODULE library = LoadLibraryA("COMCTL32.DLL");
    if (!library) return;
    auto initEx = Entry<InitCommonControlsExProc>(library, "InitCommonControlsEx");
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_STANDARD_CLASSES};
    if (initEx) initEx(&classes);  // the first libraries lack it; their controls need no call
}

// Asks for the install log with the open-file dialog; the log path stays empty when the user cancels.
void ChooseLogFile() {
    // The filter: message 1, its zero, "install.log", its zero and one more zero, in TEXT_SIZE bytes.
    static const char kPattern[] = "install.log";
    char filter[TEXT_SIZE] = {};
    const size_t nameSize = sizeof filter - sizeof kPattern - 1;
    LoadMessageText(runState.instance, MSG_LOG_FILTER, filter, nameSize);
    memcpy(filter + strlen(filter) + 1, kPattern, sizeof kPattern);

    char file[TEXT_SIZE];
    CopyText(file, "INSTALL.LOG");
    OPENFILENAMEA dialog;
    memset(&dialog, 0, sizeof dialog);
    // The original record without the later additions, which every version of the dialog accepts.
    dialog.lStructSize = offsetof(OPENFILENAMEA, lpTemplateName) + sizeof dialog.lpTemplateName;
    dialog.hwndOwner = runState.mainWindow;
    dialog.hInstance = runState.instance;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.Flags = OFN_FILEMUSTEXIST;
    // The dialog's library, and the many it brings with it, is loaded only for this question: a
    // run that names its log never needs it, and would start slower with it.
    HMODULE library = LoadLibraryA("COMDLG32.DLL");
    if (!library) return;
    auto getOpenFileName = Entry<GetOpenFileNameProc>(library, "GetOpenFileNameA");
    if (getOpenFileName && getOpenFileName(&dialog)) CopyText(startup.logPath, file);
    FreeLibrary(library);
}

// An unattended run never asks: with no log given or found beside the program, it has none.
void FindLogPath() {
    if (startup.commandLine.remainder[0])
        CopyText(startup.logPath, startup.commandLine.logPath);
    else if (!runState.unattended)
        ChooseLogFile();
}

// The log path made full while the current directory is still the one the program was started in:
// the uninstall makes the drive's root current, where a relative path names some other log. False
// when the full path does not fit.
bool MakeLogPathFull() {
    char full[TEXT_SIZE];
    char *name = nullptr;
    DWORD n = GetFullPathNameA(startup.logPath, sizeof full, full, &name);
    if (n == 0 || n >= sizeof full) return false;
    return CopyText(startup.logPath, full);
}

// Platform, paths, temporary copy, resources, switches, settings and the background window.
// False when the window cannot be registered or created: the program then simply ends.
bool StartUp(HINSTANCE instance, const char *commandTail) {
    runState.instance = instance;
    DetectPlatform();
    if (!DeriveOwnPaths()) return false;  // no memory for the program's own paths: nothing can run
    CopyText(startup.tail, commandTail);
    FindDefaultLog();
    SetUpTemporaryCopy();
    LoadResources();
    ApplySwitches(commandTail);
    ReadGradientSettings();
    ReadRunSettings();
    CreateTitleFontAndPalette();
    // Under Win32 there is never a previous instance, so the class is always registered.
    return RegisterMainClass(instance) && CreateMainWindow(instance);
}

// A copy started by the relaunch command: lower-case /z with the program to remove after it.
bool IsRelaunchedRun() { return runState.relaunched && startup.commandLine.remainder[0]; }

// Reads the install log under the wait cursor; 0 when the whole log was read.
int ReadLogWithWaitCursor() {
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    int result = ReadInstallLog(startup.logPath, startup.logDirectory);
    SetCursor(previous);
    return result;
}

// The uninstall from the drive's root, so that no directory it removes is held as the current one;
// afterwards every top-level window hears that settings may have changed.
void Uninstall() {
    SetCurrentDirectoryA("\\");
    RunUninstallPhases(startup.logPath);
    PostMessageA(HWND_BROADCAST, WM_WININICHANGE, 0, 0);
}

// Whether the log path can be used; a path that does not fit is refused as a log that cannot be
// opened, never cut.
bool LogPathUsable() {
    if (!startup.commandLine.logPathCut && MakeLogPathFull()) return true;
    ReportCannotOpenLog();
    return false;
}

// The ordinary run: 3-D controls, the log path and the buffers; without a log there is nothing to do.
// Notes in end what ended it early.
void RunMainPath(RunEnd &end) {
    LoadCommonControls();
    LoadCtl3d();
    if (!startup.commandLine.logPathCut) FindLogPath();
    if (!AllocateItemModel()) {
        end.started = false;  // no memory for the records: end the run
        return;
    }
    end.noLog = !startup.commandLine.logPathCut && !startup.logPath[0];
    if (end.noLog) return;
    end.logRefused = !LogPathUsable();
    if (end.logRefused) return;
    // Held from here to the end, before anything changes: a second copy on this log stops here,
    // without a status file of its own.
    end.alreadyRunning = HoldLoweredCounters(startup.logPath) == NOTE_HELD_ELSEWHERE;
    if (end.alreadyRunning) {
        ReportAlreadyRunning();
        return;
    }
    end.logRefused = ReadLogWithWaitCursor() != 0;  // the reader has told the user why
    if (end.logRefused) return;
    RunWizard(startup.commandLine.automaticStart != 0);
    bool uninstalled = !runState.cancelled;
    if (uninstalled) OpenRunReport(startup.tail, startup.logPath);
    if (uninstalled) Uninstall();
    // The end in order: the status first, then the log, then what only a finished run does. A run
    // stopped at any of them leaves the log, or its cut, for the same command to finish from.
    WriteStatusFile();  // also after a cancel: the status then says so
    if (uninstalled) SettleInstallLog();
    startup.restartNeededByTheUninstall = runState.restartNeeded;
    AskToRestart();  // over the wizard, which is still there
    if (!runState.silent && runState.wizardWindow) DestroyWindow(runState.wizardWindow);
    runState.wizardWindow = nullptr;
}

}  // namespace

int RunProgram(HINSTANCE instance, const char *commandTail) {
    if (!StartUp(instance, commandTail)) return ExitCodeOf(RunEnd{});
    if (IsRelaunchedRun()) {
        RunRelaunchedCopy(startup.commandLine.remainder);  // removes the program it was started for
        return EXIT_DONE;  // nobody waits for the copy: the first run's code is the one a script sees
    }
    RunEnd end = {};
    end.started = true;
    RunMainPath(end);
    end.cancelled = runState.cancelled != 0;
    end.recordLeftUndone = runState.recordLeftUndone != 0;
    end.unattended = runState.unattended != 0;
    end.restartNeeded = runState.restartNeeded != 0;
    int code = ExitCodeOf(end);
    // Finished before the end of run, which may restart the machine.
    FinishRunReport(code, startup.restartNeededByTheUninstall != 0);
    EndOfRun();
    return code;
}
