// The run's report: a plain-text file per run that reaches the uninstall, for administrators. It
// opens with the program's version, the command, the log, the product and the method; then come the
// item lines the gate and the driver write as the run goes (engine/report.h), each written and
// flushed at once, so that a run killed half-way leaves what it did; it ends with the restart, the
// outcome and the exit code. It goes into the temporary folder, or the folder the settings file
// names ([Settings] Report Folder), as "KUNINST <product> <YYYYMMDD-HHMMSS>.txt": the vendor's
// folders stay as they are. The pure parts are here; report_win.cpp writes the file.
#pragma once
#include <cstddef>
#include <cstdint>

// The settings file's key that names the report's folder.
constexpr char REPORT_FOLDER_KEY[] = "Report Folder";

// The moment a run's report is named after.
struct ReportTime {
    int year, month, day, hour, minute, second;
};

// ReportFileName - the report's path in buffer (size bytes): folder (with or without a trailing
// backslash), "KUNINST ", the title with every character a file name cannot hold (control
// characters, \ / : * ? " < > |) made "_" and at most 64 of its characters, a blank, the time as
// YYYYMMDD-HHMMSS, for attempt 2 and later "-" and the attempt, and ".txt". An empty title leaves
// out its blank. False when the folder is empty or the path does not fit.
bool ReportFileName(char *buffer, size_t size, const char *folder, const char *title, const ReportTime &time,
                    int attempt);

// RunOutcomeText - the report's words for an exit code (ExitCode).
const char *RunOutcomeText(int exitCode);

// RunMethodText - "automatic", "custom" or "rollback".
const char *RunMethodText(bool custom, bool rollback);

// RestartText - the report's words for what becomes of a restart: not needed; needed and left to
// whoever started an unattended run; declined by the user; or made by the run now.
const char *RestartText(bool neededByTheUninstall, bool stillWanted, bool unattended);

// OpenRunReport - creates the report for the run about to uninstall from logPath and writes its
// head; from here on the gate's and the driver's lines go into it. Nothing happens when it cannot be
// created. Windows only.
void OpenRunReport(const char *commandTail, const char *logPath);

// FinishRunReport - writes the restart, the outcome and the exit code and closes the report.
// Windows only.
void FinishRunReport(int exitCode, bool restartNeededByTheUninstall);
