// Fuzz target for the expansion of message texts from the settings file: the line breaks ("|" made
// CR LF, cut to the caller's buffer) and the product title put in place of "%s". Each expansion
// runs in a heap buffer of exactly the caller's size, so that a write past it is caught, and its
// result is compared with a plain model of the rules.
//
// Input: two bytes of buffer size (1 to 1,100), the title up to the first zero byte, the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/messages.h"
#include "ui/pages.h"

namespace {
constexpr size_t kLargestBuffer = 1100;

// Every "|" made CR LF, then cut to limit characters; a line break cut in half is left out.
std::string ModelLineBreaks(std::string_view text, size_t limit) {
    std::string full;
    std::vector<bool> breakStart;  // per character of full: the CR of a line break
    for (char c : text) {
        full += c == '|' ? std::string_view("\r\n") : std::string_view(&c, 1);
        breakStart.resize(full.size(), false);
        if (c == '|') breakStart[full.size() - 2] = true;
    }
    if (full.size() <= limit) return full;
    size_t kept = limit;
    if (kept > 0 && breakStart[kept - 1]) kept--;
    return full.substr(0, kept);
}

// Each "%s" made the title and "%%" a "%"; any other "%" stays; then cut to limit characters.
std::string ModelTitle(std::string_view pattern, std::string_view title, size_t limit) {
    std::string full;
    for (size_t i = 0; i < pattern.size(); i++) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            full += title;
            i++;
        } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
            full += '%';
            i++;
        } else {
            full += pattern[i];
        }
    }
    return full.substr(0, limit);
}

void CheckLineBreaks(std::string_view text, size_t size) {
    char *buffer = static_cast<char *>(malloc(size));
    size_t copied = text.size() < size - 1 ? text.size() : size - 1;
    memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    std::string expected = ModelLineBreaks(std::string_view(buffer, copied), size - 1);
    ExpandLineBreaks(buffer, size);
    if (std::string_view(buffer) != expected) abort();
    free(buffer);
}

void CheckTitle(std::string_view pattern, std::string_view title, size_t size) {
    char *text = static_cast<char *>(malloc(size));
    std::string patternText(pattern), titleText(title);
    ExpandTitle(text, size, patternText.c_str(), titleText.c_str());
    if (std::string_view(text) != ModelTitle(patternText.c_str(), titleText.c_str(), size - 1)) abort();
    free(text);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    size_t bufferSize = 1 + (static_cast<size_t>(data[0]) << 8 | data[1]) % kLargestBuffer;
    std::string_view rest(reinterpret_cast<const char *>(data + 2), size - 2);
    size_t zero = rest.find('\0');
    std::string_view title = zero == std::string_view::npos ? std::string_view() : rest.substr(0, zero);
    std::string_view text = zero == std::string_view::npos ? rest : rest.substr(zero + 1);
    text = text.substr(0, text.find('\0'));  // the settings file gives a terminated text
    CheckLineBreaks(text, bufferSize);
    CheckTitle(text, title, bufferSize);
    return 0;
}
