// Writing the run's report: its file, its head and its end; the item lines come through the sink.
#include <windows.h>

#include <cstring>

#include "base/runstate.h"
#include "base/sizes.h"
#include "base/text.h"
#include "base/version.h"
#include "engine/gate.h"
#include "engine/report.h"
#include "log/model.h"
#include "shell/report.h"
#include "shell/settings.h"
#include "ui/pages.h"

namespace {

HANDLE reportFile = INVALID_HANDLE_VALUE;

// Each line is written and flushed on its own: a run killed after it leaves the line on disk. A
// line that cannot be written ends the report; the run goes on without it.
void WriteReportLine(const char *line) {
    if (reportFile == INVALID_HANDLE_VALUE) return;
    // The gate reports right after its system call: whoever called the gate still reads that
    // call's error, not the report's.
    struct KeepLastError {
        DWORD error = GetLastError();
        ~KeepLastError() { SetLastError(error); }
    } kept;
    char text[LONG_TEXT_SIZE * 2 + 2];
    CopyText(text, line);  // the item lines are already bounded to fit
    AppendText(text, "\r\n");
    DWORD length = static_cast<DWORD>(strlen(text));
    DWORD written = 0;
    if (!WriteFile(reportFile, text, length, &written, nullptr) || written != length) {
        SetReportSink(nullptr);
        CloseHandle(reportFile);
        reportFile = INVALID_HANDLE_VALUE;
        return;
    }
    FlushFileBuffers(reportFile);
}

// The folder the settings file names, or the temporary folder; false when neither can be had.
bool ReportFolder(char (&folder)[TEXT_SIZE]) {
    DWORD length = GetPrivateProfileStringA(SETTINGS_SECTION, REPORT_FOLDER_KEY, "", folder, sizeof folder,
                                            runState.settingsPath ? runState.settingsPath : "");
    if (length >= sizeof folder - 1) return false;  // a folder cut short is some other folder
    if (folder[0]) return true;
    DWORD n = GetTempPathA(sizeof folder, folder);
    return n > 0 && n < sizeof folder;
}

// Creates the report under a name no file has yet: two runs in the same second get "-2" and on.
bool CreateReportFile() {
    char folder[TEXT_SIZE];
    if (!ReportFolder(folder)) return false;
    SYSTEMTIME now;
    GetLocalTime(&now);
    ReportTime time = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    const char *title = logHeader.productTitle ? logHeader.productTitle : "";
    for (int attempt = 1; attempt <= 9; attempt++) {
        char path[TEXT_SIZE];
        if (!ReportFileName(path, sizeof path, folder, title, time, attempt)) return false;
        reportFile = GateCreateReport(path);
        if (reportFile != INVALID_HANDLE_VALUE) return true;
        if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

void WriteField(const char *name, const char *value) {
    char line[LONG_TEXT_SIZE];
    FormatText(line, sizeof line, "%s: %s", name, value);  // a field cut short still names what it is
    WriteReportLine(line);
}

void WriteHead(const char *commandTail, const char *logPath) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char started[48];
    FormatText(started, sizeof started, "%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
               now.wMinute, now.wSecond);
    WriteReportLine("Korvel Uninstall report");
    WriteField("Version", KU_VERSION_TEXT);
    WriteField("Started", started);
    WriteField("Command", commandTail);
    WriteField("Log", logPath);
    WriteField("Product", logHeader.productTitle ? logHeader.productTitle : "");
    bool rollback = runState.rollback && wizardState.method != METHOD_CUSTOM;  // custom mode never rolls back
    WriteField("Method", RunMethodText(wizardState.method == METHOD_CUSTOM, rollback));
    WriteField("Run", runState.unattended ? "unattended" : runState.silent ? "silent" : "with the wizard");
    WriteReportLine("Items: result, action, target, detail (separated by tabs), in the order done");
}

}  // namespace

void OpenRunReport(const char *commandTail, const char *logPath) {
    if (!CreateReportFile()) return;  // no report: the run goes on as it would without one
    WriteHead(commandTail, logPath);
    SetReportSink(WriteReportLine);
}

void FinishRunReport(int exitCode, bool restartNeededByTheUninstall) {
    if (reportFile == INVALID_HANDLE_VALUE) return;
    SetReportSink(nullptr);  // what the end of run still changes is the program's own, not the log's
    WriteField("Restart", RestartText(restartNeededByTheUninstall, runState.restartNeeded != 0, runState.unattended != 0));
    WriteField("Outcome", RunOutcomeText(exitCode));
    char code[16];
    FormatText(code, sizeof code, "%d", exitCode);
    WriteField("Exit code", code);
    if (reportFile != INVALID_HANDLE_VALUE) CloseHandle(reportFile);
    reportFile = INVALID_HANDLE_VALUE;
}
