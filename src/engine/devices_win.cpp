#include "engine/devices.h"

#include <windows.h>

#include "base/paths.h"
#include "base/text.h"
#include "engine/files.h"

namespace {
constexpr char kSystemIni[] = "SYSTEM.INI";
constexpr char kScratchName[] = "~QXRV383.TMP";

// Puts directory, with a backslash appended when it lacks one, into buffer; false when the system
// call fails or the text does not fit.
bool DirectoryWithBackslash(UINT (WINAPI *get)(LPSTR, UINT), char (&buffer)[TEXT_SIZE]) {
    UINT n = get(buffer, sizeof buffer);
    if (n == 0 || n >= sizeof buffer) return false;
    return buffer[n - 1] == '\\' || AppendText(buffer, "\\");
}

// Puts the rewritten file in place of SYSTEM.INI. MoveFileExA replaces it in one step; Windows 95
// and 98 lack that call, and there the old file is removed before the rename.
void ReplaceSystemIni(const char *scratch, const char *systemIni) {
    if (MoveFileExA(scratch, systemIni, MOVEFILE_REPLACE_EXISTING)) return;
    if (RemoveFile(systemIni) != 0) {
        RemoveFile(scratch);  // SYSTEM.INI stays as it was; the scratch copy is no longer needed
        return;
    }
    // Should the rename fail now, the scratch file is the only copy of the rewritten SYSTEM.INI:
    // it stays in the Windows directory.
    MoveFileA(scratch, systemIni);
}
}  // namespace

void RemoveDeviceLine(const char *path) {
    char windows[TEXT_SIZE];
    char system[TEXT_SIZE];
    if (!DirectoryWithBackslash(GetWindowsDirectoryA, windows)) return;
    if (!DirectoryWithBackslash(GetSystemDirectoryA, system)) return;
    char systemIni[TEXT_SIZE];
    char scratch[TEXT_SIZE];
    if (!CopyText(systemIni, windows) || !AppendText(systemIni, kSystemIni)) return;
    if (!CopyText(scratch, windows) || !AppendText(scratch, kScratchName)) return;

    HFILE source = _lopen(systemIni, OF_READ);
    if (source == HFILE_ERROR) return;  // no SYSTEM.INI to edit
    HFILE target = _lcreat(scratch, 0);
    if (target == HFILE_ERROR) {
        _lclose(source);
        return;
    }
    DeviceRewrite result = RewriteDeviceLines(source, target, RelativeDeviceName(path, system), path);
    _lclose(source);
    bool closed = _lclose(target) != HFILE_ERROR;
    if (result == DEVICE_REWRITE_CHANGED && closed) ReplaceSystemIni(scratch, systemIni);
    else RemoveFile(scratch);  // nothing changed, or the copy is not whole: SYSTEM.INI stays
}
