// The item model as stable, line-oriented text: what kuninst-log prints and the tests compare.
#pragma once
#include <string>
#include <string_view>

// AppendEscaped - appends text to out as one line's value: bytes below 0x20, 0x7F and the escape
// character ^ are written as ^ and two hex digits, so that every value stays on its line.
void AppendEscaped(std::string &out, std::string_view text);

// DumpItemModel - appends the reader's result, logDirectory, the reader results, the log header,
// the sub-system entry and every record of the twelve lists to out, one field per line.
void DumpItemModel(int result, const char *logDirectory, std::string &out);
