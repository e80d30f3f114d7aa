// What kuninst-log learns from one run of the uninstaller's reader, through the reader's notes:
// the records it left out, the lines it passed over, and what it showed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "log/reader.h"

struct PassedOverLine {
    int32_t offset;
    std::string text;
};

struct ReaderNotes {
    std::vector<LeftOutRecord> leftOut;
    std::vector<PassedOverLine> passedOver;
    std::string windowCaption;
    int boxes = 0;
    std::string boxText;
    std::string boxCaption;
};

// Where a log that the reader refused went wrong: the byte offset and the reason.
struct Unreadable {
    int32_t offset;
    std::string reason;
};

// DescribeUnreadableLog - why the reader refused the log at logPath and where: it cannot be opened,
// begins with a byte-order mark, does not open with a section line, ends its lines with LF alone,
// has no "Title:" line, or asks for administrator rights this account lacks.
Unreadable DescribeUnreadableLog(const char *logPath);

// IsFollowUpLine - whether a line is a follow-up line of a record (blanks before its keyword too).
bool IsFollowUpLine(const std::string &text);

// InLeftOutRecord - whether the line at offset is a follow-up line of a record the reader left out:
// the reader passes over the rest of such a record, which is no slip of its own.
bool InLeftOutRecord(const std::vector<LeftOutRecord> &leftOut, const std::string &bytes, int32_t offset);

// LineTextAt - the text of the line that begins at offset in bytes, up to its CR or LF.
std::string LineTextAt(const std::string &bytes, int32_t offset);

// LeftOutPlace - where in the log a record left out is shown: the line that made the reader leave
// it out when that is one of its follow-up lines (or a line where one was expected), else the
// record's first line.
int32_t LeftOutPlace(const LeftOutRecord &record, const std::string &bytes);

// ReadLogBytes - the whole file at logPath, as the reader opens it; false when it cannot be opened.
bool ReadLogBytes(const char *logPath, std::string &bytes);

// CheckInstallLog - adds to the report one finding per slip in the log at logPath that the reader,
// which has just read it into notes, takes otherwise than its author meant: an error where the
// uninstall then does otherwise, a warning for a likely slip, a note for the machine's present
// state (a file or backup that is not there); in the order of the log. Returns 1 when something
// was found but notes (with strict, notes too), else 0.
int CheckInstallLog(const char *logPath, const ReaderNotes &notes, bool strict);
