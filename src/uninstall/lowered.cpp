#include "uninstall/lowered.h"

#include "base/text.h"

// The next line of text from *at, without its line break; *at moves past it.
static std::string_view NextLine(std::string_view text, size_t *at) {
    size_t start = *at;
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    *at = end < text.size() ? end + 1 : end;
    std::string_view line(text.data() + start, end - start);  // within text: no bounds check to throw
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

std::string_view NoteStampOf(std::string_view note) {
    size_t at = 0;
    return NextLine(note, &at);
}

int32_t NotedOutcome(std::string_view note, std::string_view path) {
    size_t at = 0;
    NextLine(note, &at);  // the log's size
    while (at < note.size()) {
        std::string_view line = NextLine(note, &at);
        // A last line without its line break was cut short by a stopped run: its path may be cut.
        if (at == note.size() && note.back() != '\n') break;
        if (line.size() < 3 || (line[0] != '1' && line[0] != '2') || line[1] != ' ') continue;
        if (EqualsNoCase(std::string_view(line.data() + 2, line.size() - 2), path)) return line[0] - '0';
    }
    return 0;
}

// Whether lines (whole lines, the stamp not among them) hold "<kind> <key>".
static bool HoldsAction(std::string_view lines, char kind, std::string_view key) {
    size_t at = 0;
    while (at < lines.size()) {
        std::string_view line = NextLine(lines, &at);
        if (at == lines.size() && lines.back() != '\n') break;  // cut short by a stopped run
        if (line.size() < 2 || line[0] != kind || line[1] != ' ') continue;
        if (EqualsNoCase(std::string_view(line.data() + 2, line.size() - 2), key)) return true;
    }
    return false;
}

// The note's lines after its stamp.
static std::string_view AfterStamp(std::string_view note) {
    size_t at = 0;
    NextLine(note, &at);
    return std::string_view(note.data() + at, note.size() - at);
}

bool NotedAction(std::string_view note, char kind, std::string_view key) {
    return HoldsAction(AfterStamp(note), kind, key);
}

void EachOpenAction(std::string_view note, char kind, char closedBy, void (*each)(std::string_view key)) {
    std::string_view lines = AfterStamp(note);
    size_t at = 0;
    while (at < lines.size()) {
        std::string_view line = NextLine(lines, &at);
        if (at == lines.size() && lines.back() != '\n') break;  // cut short by a stopped run
        if (line.size() < 3 || line[0] != kind || line[1] != ' ') continue;
        std::string_view key(line.data() + 2, line.size() - 2);
        if (!HoldsAction(std::string_view(lines.data() + at, lines.size() - at), closedBy, key)) each(key);
    }
}

uint32_t LogDigest(uint32_t digest, const char *bytes, size_t count) {
    for (size_t i = 0; i < count; i++) digest = (digest ^ static_cast<unsigned char>(bytes[i])) * 16777619u;
    return digest;
}

// The number at the start of text in the base, and text moved past it; false when there is none,
// it overflows, or a character other than a blank follows it.
static bool TakeNumber(std::string_view &text, uint32_t base, uint32_t &value) {
    size_t at = 0;
    uint64_t number = 0;
    for (; at < text.size() && text[at] != ' '; at++) {
        char c = text[at];
        uint32_t digit = c >= '0' && c <= '9' ? static_cast<uint32_t>(c - '0')
                         : base == 16 && c >= 'a' && c <= 'f' ? static_cast<uint32_t>(c - 'a' + 10)
                                                             : base;
        if (digit >= base) return false;
        number = number * base + digit;
        if (number > 0xffffffffu) return false;
    }
    if (at == 0) return false;
    value = static_cast<uint32_t>(number);
    text = std::string_view(text.data() + at, text.size() - at);
    return true;
}

bool ParseContentStamp(std::string_view stamp, uint32_t &size, uint32_t &digest) {
    if (!TakeNumber(stamp, 10, size) || stamp.empty() || stamp[0] != ' ') return false;
    stamp = std::string_view(stamp.data() + 1, stamp.size() - 1);
    return TakeNumber(stamp, 16, digest) && stamp.empty();
}
