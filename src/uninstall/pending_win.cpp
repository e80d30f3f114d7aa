// TEMPORARY: stand-ins for the progress display, the shared-file check and the sub-system actions
// until their own modules land; this whole file goes then.
#include <windows.h>

#include "base/messages.h"
#include "base/runstate.h"
#include "base/sizes.h"
#include "base/text.h"
#include "engine/dbengine.h"
#include "engine/devices.h"
#include "engine/progman.h"
#include "engine/selfreg.h"
#include "engine/services.h"
#include "log/model.h"
#include "ui/dialog_ids.h"
#include "ui/progress.h"
#include "uninstall/shared.h"

// Display state for the progress page; BeginProgress sets its progressMode to 1 even when no
// wizard window exists.
ProgressState progressState;

void BeginProgress() {
    progressState.progressMode = 1;
    HWND wizard = runState.wizardWindow;
    // Without a wizard window only the mode changes; no text or button is touched.
    if (!wizard) return;
    char pattern[LONG_TEXT_SIZE], text[LONG_TEXT_SIZE];
    LoadMessageText(runState.instance, MSG_PROGRESS_TEXT, pattern, sizeof pattern);
    // A missing product title is formatted as an empty string, so the pattern's argument is never
    // null.
    FormatText(text, sizeof text, pattern, logHeader.productTitle ? logHeader.productTitle : "");
    SetDlgItemTextA(wizard, IDC_DESCRIPTION, text);
    EnableWindow(GetDlgItem(wizard, IDC_NEXT), FALSE);
    EnableWindow(GetDlgItem(wizard, IDC_BACK), FALSE);
}

void ShowStatus(const char *text) {
    if (text && runState.wizardWindow) SetDlgItemTextA(runState.wizardWindow, IDC_SECOND_TEXT, text);
    // The wait runs even with no text or window, so queued window messages are still handled
    // between steps.
    WaitWithMessages(10);
}

// 0 is SHARED_FILE_NOT_COUNTED: no file's counter is lowered and the user is never asked.
int CheckSharedFile(const char *) { return 0; }
void RemoveService(const char *) {}
void RemoveDeviceLine(const char *) {}
int RemoveDatabaseEngine() { return 0; }
void ConnectProgramManager() {}
void RemoveProgramManagerIcon(int32_t) {}
void SendProgramManagerCommand(const char *) {}
void DisconnectProgramManager() {}
void UninitializeProgramManager() {}
void SelfRegisterFile(const char *, const char *, bool, void (*)(const char *)) {}
// Every path is reported as not a Win32 image.
bool IsWin32Image(const char *) { return false; }
