// The status file: a DMTF Management Information Format text that tells a systems-management agent
// how the uninstall ended. The template and its expansion are pure; status_win.cpp writes the file.
#pragma once
#include <cstddef>

enum : size_t {
    STATUS_DATE_SIZE = 32,     // "12/31/99 23:59" and room to spare
    BUILT_IN_STATUS_SIZE = 1510,
};

// The built-in template: 69 lines, each ending in CR LF, placeholders %1% to %8%.
extern const char kBuiltInStatusTemplate[BUILT_IN_STATUS_SIZE + 1];

// What the placeholders stand for.
struct StatusValues {
    const char *manufacturer;   // %1%
    const char *product;        // %2%
    const char *versionNumber;  // %3%
    const char *serialNumber;   // %4%
    bool rollback;              // %5%: "Rollback" or "Uninstall"
    const char *dateTime;       // %6%
    bool cancelled;             // %7%: "Failed" or "Success"; %8%: "Canceled by user" or empty
    bool incomplete;            // %7%: "Failed": something the log names stayed undone, the log is kept
    // %8% of a run that succeeded: "Restart needed to finish" when an unattended run leaves its
    // replacements for the next restart (exit code 3010), otherwise empty.
    bool restartPending;
};

// FormatStatusDateTime - "month/day/year hour:minute" as "%02d/%02d/%02d %d:%02d" with the year
// modulo 100 and the hour not padded, for example 07/17/97 2:05.
void FormatStatusDateTime(char *buffer, size_t size, int year, int month, int day, int hour, int minute);

// StatusReplacement - the text of placeholder digit 1 to 8; null for any other digit.
const char *StatusReplacement(const StatusValues &values, char digit);

// ExpandStatusTemplate - writes the template into buffer (size bytes) with every placeholder
// replaced in one scan from the start: inserted text is never scanned again, and a percent sign
// that does not open a placeholder is copied as it is. When the result does not fit, it ends after
// its last complete line that fits (or at the buffer's end when no line break fits) and the
// function returns false; it never writes past size bytes.
bool ExpandStatusTemplate(const char *text, const StatusValues &values, char *buffer, size_t size);

// ExpandStatusLineBreaks - makes every "^" of the settings file's template in buffer (size bytes) a
// line break (CR LF). A template that had to be cut, here or already when it was read
// (cutWhenRead), ends after its last whole line, and the function returns false: a management
// agent would read a line cut in the middle as a broken record.
bool ExpandStatusLineBreaks(char *buffer, size_t size, bool cutWhenRead);

// StatusFilePath - the status file's path: the Windows directory, a backslash unless it already ends
// in one, and the log's name for the file. False when the name is no plain file name of the Windows
// directory (a drive, a path separator, "..", or a device such as NUL, CON, AUX, PRN, COM1 to COM9
// or LPT1 to LPT9, with or without an extension) or the path would not fit.
bool StatusFilePath(char *buffer, size_t size, const char *windowsDirectory, const char *mifName);

// WriteStatusFile - writes the status file named by the install log into the Windows directory, with
// the template of the settings file's [Language] Msg1000 ("^" for a line break) or the built-in
// one; does nothing when the log names no status file. Failures are silent. Windows only.
void WriteStatusFile();
