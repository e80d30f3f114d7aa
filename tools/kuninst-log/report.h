// What kuninst-log check, preview and leftovers print, held as entries until the end of the run,
// so that one list gives both the text output and the JSON output of docs/kuninst-log.md.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One line of a command's output. Fields that do not apply are -1 (numbers) or empty (texts).
struct ReportEntry {
    std::string kind;      // check: error|warning|note; preview: heading|do|keep|skip|left out;
                           // leftovers: left|kept
    int32_t offset = -1;   // byte offset in the log of the place the entry is about
    int32_t phase = -1;    // preview: the uninstall's phase
    std::string action;    // preview: what the run does ("remove file"); leftovers: what is there
    std::string item;      // the file, folder, entry, key or value
    std::string why;       // why it is kept, skipped or left out, or a note on the action
    std::string text;      // the whole message, as the text output words it
};

struct Report {
    std::vector<ReportEntry> entries;
};

// The report of this run; the commands add to it, main prints it.
extern Report report;

// AddItemEntry - adds an entry about an item: "what: item (why)", the item escaped as the model's
// values are, so that each stays on its line; phase is the preview's, -1 elsewhere.
void AddItemEntry(const char *kind, int32_t phase, const char *what, const std::string &item, const std::string &why);

// The position of a byte offset in a log as an editor counts it: lines end at CR LF, LF or CR;
// line and column from 1.
struct LogPosition {
    int32_t line;
    int32_t column;
};

// LineStarts - the byte offsets at which the lines of text begin, as an editor counts them.
std::vector<int32_t> LineStarts(const std::string &text);

// PositionOf - the line and column of offset among lines that begin at starts.
LogPosition PositionOf(const std::vector<int32_t> &starts, int32_t offset);

// AppendReportJson - appends the report as one JSON object: the command, the log, the exit status
// and the entries, each with its line and column where it has a place in the log text.
void AppendReportJson(std::string &out, const char *command, const char *logName, int status,
                      const std::vector<int32_t> &lineStarts);

// AppendJsonString - appends text as a JSON string; bytes from 0x80 up are written as the
// characters U+0080 to U+00FF of their value.
void AppendJsonString(std::string &out, const std::string &text);
