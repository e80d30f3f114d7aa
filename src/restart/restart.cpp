// The restart program: written into the Windows directory as _MSRSTRT.EXE and started by the
// uninstaller when files in use wait for a restart on Windows NT, where only a process that has
// enabled the shutdown privilege in its token may restart the machine. It shows nothing, reports
// nothing and always ends with 0.
//
// It is one function with no C runtime: its only imports are the seven system calls below, so that
// the image the uninstaller carries stays a few kilobytes and runs on any NT system.
#include <windows.h>

// RestartMain - the process entry point: schedules the deletion of its own file at the restart,
// enables the shutdown privilege and restarts the machine.
extern "C" int RestartMain() {
    char ownPath[260];
    if (GetModuleFileNameA(nullptr, ownPath, sizeof ownPath))
        MoveFileExA(ownPath, nullptr, MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT);  // 5
    // A failed scheduling does not stop the restart: the replacements matter more than this file.

    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return 0;
    TOKEN_PRIVILEGES privileges;
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Luid.LowPart = 0;
    privileges.Privileges[0].Luid.HighPart = 0;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // Not tested: an unknown name leaves the zero identifier, and the adjustment below then fails.
    LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
    if (!AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr)) return 0;
    ExitWindowsEx(EWX_REBOOT, 0);  // a refusal leaves the replacements for the user's next restart
    // The token is not closed: the process ends right here.
    return 0;
}
