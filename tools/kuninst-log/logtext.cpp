// kuninst-log: the log's text as the tool shows it: its bytes, the text of a line, and the line at
// which a record the reader left out is shown.
#include <cstring>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/text.h"
#include "log/linereader.h"
#include "log/scan.h"
#include "notes.h"

bool IsFollowUpLine(const std::string &text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    for (std::string_view keyword : kFollowUpKeywords)
        if (StartsWithNoCase(std::string_view(text).substr(start), keyword)) return true;
    return false;
}

namespace {

// The offset just past the record at recordOffset: its first line that is no follow-up line.
int32_t RecordEnd(int32_t recordOffset, const std::string &bytes) {
    size_t at = static_cast<size_t>(recordOffset);
    for (;;) {
        at = bytes.find_first_of("\r\n", at);
        if (at == std::string::npos) return static_cast<int32_t>(bytes.size());
        at = bytes.find_first_not_of("\r\n", at);
        if (at == std::string::npos) return static_cast<int32_t>(bytes.size());
        if (!IsFollowUpLine(LineTextAt(bytes, static_cast<int32_t>(at)))) return static_cast<int32_t>(at);
    }
}

}  // namespace

bool InLeftOutRecord(const std::vector<LeftOutRecord> &leftOut, const std::string &bytes, int32_t offset) {
    for (const LeftOutRecord &record : leftOut)
        if (offset > record.offset && offset < RecordEnd(record.offset, bytes)) return true;
    return false;
}

std::string LineTextAt(const std::string &bytes, int32_t offset) {
    if (offset < 0 || static_cast<size_t>(offset) >= bytes.size()) return std::string();
    size_t start = static_cast<size_t>(offset);
    size_t end = bytes.find_first_of("\r\n", start);
    return bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

namespace {

// The follow-up line that holds what the reader found wrong, for the reasons it finds only once the
// whole record is read.
constexpr struct {
    const char *reason;
    std::string_view keyword;
} kReasonLines[] = {
    {kUnknownType, keyword::regType}, {kNotDword, keyword::regOld}, {kNotBinary, keyword::regOld},
    {kBackupOfAnother, keyword::backupCopy},
};

// The offset of the record's first follow-up line that begins with keyword; -1 when it has none.
int32_t FollowUpLineOf(int32_t recordOffset, const std::string &bytes, std::string_view keyword) {
    size_t at = static_cast<size_t>(recordOffset);
    for (int lines = 0; lines < 64 && at < bytes.size(); lines++) {  // a record has a few lines
        at = bytes.find_first_of("\r\n", at);
        if (at == std::string::npos) return -1;
        at = bytes.find_first_not_of("\r\n", at);
        if (at == std::string::npos) return -1;
        std::string line = LineTextAt(bytes, static_cast<int32_t>(at));
        if (StartsWithNoCase(line, keyword)) return static_cast<int32_t>(at);
        if (!IsFollowUpLine(line)) return -1;
    }
    return -1;
}

}  // namespace

int32_t LeftOutPlace(const LeftOutRecord &record, const std::string &bytes) {
    if (record.lineOffset > record.offset && IsFollowUpLine(LineTextAt(bytes, record.lineOffset)))
        return record.lineOffset;
    for (const auto &each : kReasonLines) {
        if (strcmp(each.reason, record.reason) != 0) continue;
        int32_t line = FollowUpLineOf(record.offset, bytes, each.keyword);
        if (line >= 0) return line;
    }
    return record.offset;
}

bool ReadLogBytes(const char *logPath, std::string &bytes) {
    HFILE file = _lopen(logPath, OF_READ);
    if (file == HFILE_ERROR) return false;
    char block[READ_BLOCK_SIZE];
    for (;;) {
        int got = static_cast<int>(_lread(file, block, sizeof block));  // HFILE_ERROR is -1
        if (got <= 0) break;
        bytes.append(block, static_cast<size_t>(got));
    }
    _lclose(file);
    return true;
}

