// The records the reader leaves out, told to tools that show them.
#pragma once
#include <cstdint>
#include <string_view>

// A record the reader left out rather than store it changed: a value too long for its field or
// for the line buffer, or a record that names no safe target.
struct LeftOutRecord {
    int32_t offset;             // byte offset of the record's first line in the log
    std::string_view keyword;   // its keyword
    const char *reason;
    int32_t lineOffset;         // byte offset of the line that made the reader leave it out
};

// leftOutRecordNote - called for each record left out; null in the program, set by tools that show
// what the reader did not take (kuninst-log).
extern void (*leftOutRecordNote)(const LeftOutRecord &record);
