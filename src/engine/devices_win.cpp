#include "engine/devices.h"

#include <windows.h>

#include "base/paths.h"
#include "base/text.h"
#include "engine/files.h"
#include "engine/replace.h"
#include "engine/gate.h"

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

// Replaces SYSTEM.INI by the rewritten file where MoveFileExA is missing (the platforms other than
// Windows NT answer ERROR_CALL_NOT_IMPLEMENTED). The old file is moved aside first and deleted only
// once the new one is in place; should the rename fail, the old file is moved back. False when
// SYSTEM.INI was not replaced.
bool ReplaceByRenames(const char *scratch, const char *systemIni) {
    char aside[TEXT_SIZE];
    if (!MakeReplacementName(aside, sizeof aside, systemIni) || !GateMoveFile(systemIni, aside, 0)) return false;
    if (!GateMoveFile(scratch, systemIni, 0)) {
        // Should this fail too, the old SYSTEM.INI stays under the aside name: it is not deleted.
        GateMoveFile(aside, systemIni, 0);
        return false;
    }
    RemoveFile(aside);
    return true;
}

// Puts the rewritten file in place of SYSTEM.INI: MoveFileExA replaces it in one step. When that
// fails for any other reason than a missing call, SYSTEM.INI stays as it was. Whatever is not put
// in place, the scratch copy goes.
void ReplaceSystemIni(const char *scratch, const char *systemIni, const SystemIniCalls &calls) {
    SetLastError(ERROR_SUCCESS);
    if (calls.moveFileEx(scratch, systemIni, MOVEFILE_REPLACE_EXISTING)) return;
    bool replaced = GetLastError() == ERROR_CALL_NOT_IMPLEMENTED && ReplaceByRenames(scratch, systemIni);
    if (!replaced) RemoveFile(scratch);
}

// Writes the scratch file through to the disk and closes it; false when either fails, since a
// SYSTEM.INI replaced by a copy that never reached the disk can be lost at the next restart.
bool FinishScratch(HFILE scratch, const SystemIniCalls &calls) {
    // An HFILE is the file's handle as a number.
    bool flushed = calls.flushFileBuffers(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(scratch))) != FALSE;
    bool closed = _lclose(scratch) != HFILE_ERROR;
    return flushed && closed;
}
}  // namespace

static const SystemIniCalls kSystemIniCalls = {FlushFileBuffers, GateMoveFile};

void RemoveDeviceLine(const char *path) { RemoveDeviceLineWith(path, kSystemIniCalls); }

void RemoveDeviceLineWith(const char *path, const SystemIniCalls &calls) {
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
    HFILE target = GateCreateFile(scratch);
    if (target == HFILE_ERROR) {
        _lclose(source);
        return;
    }
    DeviceRewrite result = RewriteDeviceLines(source, target, RelativeDeviceName(path, system), path);
    _lclose(source);
    bool finished = FinishScratch(target, calls);
    if (result == DEVICE_REWRITE_CHANGED && finished) ReplaceSystemIni(scratch, systemIni, calls);
    else RemoveFile(scratch);  // nothing changed, or the copy is not whole: SYSTEM.INI stays
}
