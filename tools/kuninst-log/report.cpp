// kuninst-log's report: the entries of a command's output, and their JSON form.
#include "report.h"

#include <algorithm>

#include "log/dump.h"

// The one report of the run: every command adds its entries here, and AppendReportJson reads them
// back in the order they were added.
Report report;

// The list starts with 0 for the first line, then gets the offset just past each CR, LF or CR LF
// pair; "a\r\nb\nc" gives 0, 3, 5, and a text that ends in a line end gets a last start equal to
// its size.
std::vector<int32_t> LineStarts(const std::string &text) {
    std::vector<int32_t> starts{0};
    for (size_t i = 0; i < text.size(); i++) {
        // Stepping onto the LF makes a CR LF pair count as one line end, not two.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;  // CR LF is one end
        if (text[i] == '\r' || text[i] == '\n') starts.push_back(static_cast<int32_t>(i + 1));
    }
    return starts;
}

LogPosition PositionOf(const std::vector<int32_t> &starts, int32_t offset) {
    auto after = std::upper_bound(starts.begin(), starts.end(), offset);
    size_t line = after == starts.begin() ? 0 : static_cast<size_t>(after - starts.begin()) - 1;
    return LogPosition{static_cast<int32_t>(line + 1), offset - starts[line] + 1};
}

void AppendJsonString(std::string &out, const std::string &text) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

namespace {

void AppendNumber(std::string &out, const char *name, int32_t value) {
    out += std::string(",\"") + name + "\":";
    // Any negative value is written as null, so the -1 of a field that does not apply reads as
    // absent.
    out += value < 0 ? std::string("null") : std::to_string(value);
}

void AppendText(std::string &out, const char *name, const std::string &value) {
    out += std::string(",\"") + name + "\":";
    AppendJsonString(out, value);
}

void AppendEntry(std::string &out, const ReportEntry &entry, const std::vector<int32_t> &lineStarts) {
    out += "{\"kind\":";
    AppendJsonString(out, entry.kind);
    // An entry without an offset gets null line and column, since PositionOf is never asked about
    // it.
    LogPosition at{-1, -1};
    if (entry.offset >= 0) at = PositionOf(lineStarts, entry.offset);
    AppendNumber(out, "line", at.line);
    AppendNumber(out, "column", at.column);
    AppendNumber(out, "offset", entry.offset);
    AppendNumber(out, "phase", entry.phase);
    AppendText(out, "action", entry.action);
    AppendText(out, "item", entry.item);
    AppendText(out, "why", entry.why);
    AppendText(out, "text", entry.text);
    out += '}';
}

}  // namespace

void AppendReportJson(std::string &out, const char *command, const char *logName, int status,
                      const std::vector<int32_t> &lineStarts) {
    out += "{\"command\":";
    AppendJsonString(out, command);
    out += ",\"log\":";
    AppendJsonString(out, logName);
    out += ",\"status\":" + std::to_string(status) + ",\"entries\":[";
    for (size_t i = 0; i < report.entries.size(); i++) {
        // Each entry starts on its own line, so the array holds one entry per line.
        out += i ? ",\n" : "\n";
        AppendEntry(out, report.entries[i], lineStarts);
    }
    out += "\n]}\n";
}

void AddItemEntry(const char *kind, int32_t phase, const char *what, const std::string &item, const std::string &why) {
    ReportEntry entry;
    entry.kind = kind;
    entry.phase = phase;
    entry.action = what;
    entry.item = item;
    entry.why = why;
    // Only item is escaped in the plain-text form; why is added as it is, in brackets, and only
    // when it is not empty.
    entry.text = std::string(what) + ": ";
    AppendEscaped(entry.text, item);
    if (!why.empty()) entry.text += " (" + why + ")";
    report.entries.push_back(entry);
}
