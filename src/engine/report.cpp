/*
 * Builds the run's report lines and passes each finished line to one sink function, set through
 * SetReportSink. An item line is made by joining the result word, action, target and detail with
 * tabs in a fixed buffer. Tabs and line breaks inside a field become blanks, and a line that does
 * not fit is cut and ends with "...". Small tables turn result codes, guard codes and registry
 * root codes into words. ReportChange, ReportRemoval and ReportRefused each choose a result and a
 * detail and then call ReportItem; with no sink set, nothing is formatted.
 */
#include "engine/report.h"

#include <cstring>

#include "base/text.h"
#include "log/model.h"

namespace {

// Null until SetReportSink is called, and every path that writes a line checks it first.
ReportLineSink reportSink;

// Wide enough for the longest fields a record holds (an INI file, section and key; a registry key
// and value name) with the action and the detail.
enum : size_t { REPORT_LINE_SIZE = 2048 };

// Indexed by the ReportResult value, so the words must stay in the enum's order; the static_assert
// checks only their count.
constexpr const char *kResultTexts[] = {"done", "failed", "kept", "scheduled", "left out"};
static_assert(sizeof kResultTexts / sizeof kResultTexts[0] == REPORT_LEFT_OUT + 1, "a word for every result");

struct GuardReason {
    Guard guard;
    const char *text;
};
// Searched one entry at a time, so order does not matter here; a guard missing from the table gets
// the generic reason.
constexpr GuardReason kGuardReasons[] = {
    {GUARD_NONE, ""},
    {GUARD_ROOT, "a drive or share root"},
    {GUARD_SHARED, "a place all programs share"},
    {GUARD_DEVICE, "a device name"},
    {GUARD_PATTERN, "a pattern over a shared place"},
    {GUARD_SYSTEM_FILE, "a system file"},
    {GUARD_NOT_INSTALLED, "its program is no file the log installed"},
    {GUARD_OTHER_GROUP, "a group no icon of the log names"},
    {GUARD_NOT_STATUS, "another program's file"},
    {GUARD_UNKNOWN_ROOT, "a registry root the system does not have"},
};

// Indexed by the root code, so entry i names root code i.
constexpr const char *kRootNames[ROOT_CODE_COUNT] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                                     "HKEY_USERS", "HKEY_CURRENT_CONFIG"};

// Marks a text that had to be cut with "..." at its end.
void MarkCut(char *buffer, size_t size) {
    size_t length = strlen(buffer);
    // Size 10 with 9 characters: 9 > 6, so "..." and its terminator go to bytes 6–9. A shorter
    // text gets "..." after its end, and a buffer under 4 bytes is left alone.
    if (size >= 4) memcpy(buffer + (length > size - 4 ? size - 4 : length), "...", 4);
}

// Appends field with tabs and line breaks made blanks; false when it was cut.
bool AppendField(char *buffer, size_t size, const char *field) {
    size_t at = strlen(buffer);
    bool whole = true;
    for (const char *p = field ? field : ""; *p && whole; p++) {
        // Keeps one byte for the terminator; the first character that does not fit ends the copy.
        whole = at + 1 < size;
        if (whole) buffer[at++] = (*p == '\t' || *p == '\r' || *p == '\n') ? ' ' : *p;
    }
    buffer[at] = '\0';
    return whole;
}

}  // namespace

void SetReportSink(ReportLineSink sink) { reportSink = sink; }

void ReportLine(const char *line) {
    if (reportSink) reportSink(line);
}

const char *ReportResultText(ReportResult result) {
    // A code outside the table gives "?" instead of reading past the array.
    return result >= REPORT_DONE && result <= REPORT_LEFT_OUT ? kResultTexts[result] : "?";
}

const char *GuardReasonText(Guard guard) {
    for (const GuardReason &reason : kGuardReasons)
        if (reason.guard == guard) return reason.text;
    return "kept by the guard";
}

bool FormatReportItem(char *buffer, size_t size, ReportResult result, const char *action, const char *target,
                      const char *detail) {
    if (size == 0) return false;
    buffer[0] = '\0';
    const char *fields[] = {ReportResultText(result), action, target, detail};
    bool whole = true;
    for (size_t n = 0; n < sizeof fields / sizeof fields[0] && whole; n++)
        whole = (n == 0 || AppendText(buffer, size, "\t")) && AppendField(buffer, size, fields[n]);
    if (whole) return true;
    MarkCut(buffer, size);  // a cut line says so rather than passing for a shorter name
    return false;
}

bool RegistryTargetText(char *buffer, size_t size, int32_t rootCode, const char *key, const char *value) {
    if (size == 0) return false;
    const char *root = rootCode >= 0 && rootCode < ROOT_CODE_COUNT ? kRootNames[rootCode] : "?";
    bool whole = FormatText(buffer, size, "%s\\%s", root, key ? key : "");
    if (whole && value)
        whole = AppendText(buffer, size, " [") && AppendText(buffer, size, value) && AppendText(buffer, size, "]");
    if (!whole) MarkCut(buffer, size);
    return whole;
}

void ReportItem(ReportResult result, const char *action, const char *target, const char *detail) {
    if (!reportSink) return;
    char line[REPORT_LINE_SIZE];
    // The line is sent even when it had to be cut.
    FormatReportItem(line, sizeof line, result, action, target, detail);  // a cut line ends with "..."
    reportSink(line);
}

void ReportChange(const char *action, const char *target, bool done, uint32_t error) {
    if (!reportSink) return;
    char detail[32] = "";
    // 32 bytes hold "error " plus the ten digits of the largest 32-bit value.
    if (!done) FormatText(detail, sizeof detail, "error %u", static_cast<unsigned>(error));
    ReportItem(done ? REPORT_DONE : REPORT_FAILED, action, target, detail);
}

void ReportRemoval(const char *action, const char *target, bool done, uint32_t error) {
    enum : uint32_t { FILE_NOT_FOUND = 2, PATH_NOT_FOUND = 3 };  // ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND
    if (!done && (error == FILE_NOT_FOUND || error == PATH_NOT_FOUND)) {
        ReportItem(REPORT_DONE, action, target, "already gone");
        return;
    }
    ReportChange(action, target, done, error);
}

void ReportRefused(const char *action, const char *target, Guard guard) {
    ReportItem(REPORT_KEPT, action, target, GuardReasonText(guard));
}
