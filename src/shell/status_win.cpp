// Writing the status file into the Windows directory at the end of an uninstall.
#include <cstdlib>
#include <cstring>

#include "base/messages.h"
#include "base/runstate.h"
#include "base/sizes.h"
#include "base/text.h"
#include "engine/gate.h"
#include "log/model.h"
#include "shell/status.h"

namespace {

constexpr char kDel = '\x7f';  // the default that marks a missing Msg1000

// The settings file's Msg1000 with "^" made CR LF, or the built-in template, in the scratch buffer.
void LoadStatusTemplate(char *buffer, size_t size) {
    const char missing[] = {kDel, '\0'};
    DWORD length = GetPrivateProfileStringA("Language", "Msg1000", missing, buffer, static_cast<DWORD>(size),
                                            runState.settingsPath);
    if (buffer[0] == kDel && length == 1)
        CopyText(buffer, size, kBuiltInStatusTemplate);
    else
        ExpandStatusLineBreaks(buffer, size, length + 1 >= size);  // a value filling the buffer was cut
}

StatusValues CurrentStatusValues(char *dateTime, size_t size) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    FormatStatusDateTime(dateTime, size, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);
    StatusValues values;
    values.manufacturer = logHeader.manufacturer;
    values.product = logHeader.product;
    values.versionNumber = logHeader.versionNumber;
    values.serialNumber = logHeader.serialNumber;
    values.rollback = runState.rollback != 0;
    values.dateTime = dateTime;
    values.cancelled = runState.cancelled != 0;
    values.incomplete = runState.recordLeftUndone != 0;
    // The exit code's 3010: a restart is left to whoever started the run.
    values.restartPending = runState.unattended && runState.restartNeeded;
    return values;
}

}  // namespace

void WriteStatusFile() {
    if (!logHeader.mifPath[0] || !runState.scratchBuffer) return;
    char windowsDirectory[256];
    UINT n = GetWindowsDirectoryA(windowsDirectory, sizeof windowsDirectory);
    if (n == 0 || n >= sizeof windowsDirectory) return;
    char path[TEXT_SIZE];
    // A name that leads out of the Windows directory would overwrite some other file: no status file.
    if (!StatusFilePath(path, sizeof path, windowsDirectory, logHeader.mifPath)) return;
    HFILE file = GateCreateStatusFile(path);
    if (file == HFILE_ERROR) return;  // a bad name or a read-only folder: no file, no message

    // The template fills the scratch buffer; the expansion goes to a second buffer of the same size
    // so that a long expansion can be bounded without moving text about.
    LoadStatusTemplate(runState.scratchBuffer, SCRATCH_SIZE);
    char *text = static_cast<char *>(malloc(SCRATCH_SIZE));
    if (text) {
        char dateTime[STATUS_DATE_SIZE];
        ExpandStatusTemplate(runState.scratchBuffer, CurrentStatusValues(dateTime, sizeof dateTime), text,
                             SCRATCH_SIZE);  // a cut text ends after its last whole line
        _lwrite(file, text, static_cast<UINT>(strlen(text)));  // a failed write is not reported
        free(text);
    }
    _lclose(file);
}
