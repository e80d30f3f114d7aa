// The run's report: a plain-text line for every change the gate makes or refuses and for every item
// the uninstall leaves out, written as the run goes. The shell opens the report and sets its sink;
// with no sink set (before the uninstall, in the tools) every call here does nothing.
//
// An item line is four fields separated by tabs, in this order, the last one possibly empty:
//   result   "done", "failed", "kept", "scheduled" (for the next restart) or "left out"
//   action   what was to be done: "delete file", "restore file", "delete registry key", ...
//   target   the file, folder, key, entry, service or command, as the run names it
//   detail   why: the system's error ("error 32") for failed, the reason for kept and left out
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/guard.h"

enum ReportResult : int { REPORT_DONE, REPORT_FAILED, REPORT_KEPT, REPORT_SCHEDULED, REPORT_LEFT_OUT };

// Where the report's lines go: each call gets one whole line without its line break.
typedef void (*ReportLineSink)(const char *line);

// SetReportSink - sends the report's lines to sink from now on; null stops the report.
void SetReportSink(ReportLineSink sink);

// ReportLine - a line of the report as it is (a header or the outcome).
void ReportLine(const char *line);

// ReportItem - one item line; detail may be null.
void ReportItem(ReportResult result, const char *action, const char *target, const char *detail);

// ReportChange - the line of a change the gate made: done, or failed with the system's error.
void ReportChange(const char *action, const char *target, bool done, uint32_t error);

// ReportRemoval - the line of a deletion the gate made: as ReportChange, except that a target the
// system did not find (error 2 or 3) is reported done, "already gone": what was to go is not there.
void ReportRemoval(const char *action, const char *target, bool done, uint32_t error);

// ReportRefused - the line of a change the guard refused: kept, with the guard's reason.
void ReportRefused(const char *action, const char *target, Guard guard);

// ReportResultText - the result field's word.
const char *ReportResultText(ReportResult result);

// GuardReasonText - why the guard keeps a place, as the report says it.
const char *GuardReasonText(Guard guard);

// RegistryTargetText - a registry key as the report names it, "ROOT\KEY" with the root's name
// (HKEY_LOCAL_MACHINE, ...; "?" for a code the system has no root for), and " [NAME]" after it for a
// value (null: the key itself). False when it had to be cut (it then ends with "...").
bool RegistryTargetText(char *buffer, size_t size, int32_t rootCode, const char *key, const char *value);

// FormatReportItem - an item line in buffer (size bytes): the four fields joined by tabs. A tab or
// line break inside a field becomes a blank, so that a line stays one line of four fields. False
// when the line had to be cut (it then ends with "...").
bool FormatReportItem(char *buffer, size_t size, ReportResult result, const char *action, const char *target,
                      const char *detail);
