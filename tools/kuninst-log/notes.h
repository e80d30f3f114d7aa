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

// CheckInstallLog - appends to out one line per slip in the log at logPath that the reader, which
// has just read it into notes, would take otherwise than its author meant ("<offset>: warning:
// ..."), and per record left out for the machine's present state ("<offset>: note: ..."), in the
// order of the log. Returns 0 when nothing was warned, 1 otherwise.
int CheckInstallLog(const char *logPath, const ReaderNotes &notes, std::string &out);
