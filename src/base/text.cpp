#include "base/text.h"

#include <cstdarg>
#include <cstring>

#include "base/platform.h"

bool CopyText(char *dst, size_t size, std::string_view src) {
    if (size == 0) return src.empty();
    size_t n = src.size() < size - 1 ? src.size() : size - 1;
    memmove(dst, src.data(), n);
    dst[n] = '\0';
    return n == src.size();
}

bool AppendText(char *dst, size_t size, std::string_view src) {
    size_t used = strnlen(dst, size);
    if (used >= size) return false;  // not terminated: refuse rather than run past it
    return CopyText(dst + used, size - used, src);
}

namespace {

// Formatted output into a bounded buffer: counts every character, stores those that fit.
struct Sink {
    char *dst;
    size_t size;
    size_t used;
    void Put(char c) {
        if (used + 1 < size) dst[used] = c;
        ++used;
    }
};

void PutNumber(Sink &out, unsigned long value, unsigned base, bool negative, int width, bool zeros) {
    char digits[24];
    int count = 0;
    do digits[count++] = "0123456789abcdef"[value % base];
    while ((value /= base) != 0);
    int length = count + (negative ? 1 : 0);
    if (negative && zeros) out.Put('-');
    for (; length < width; ++length) out.Put(zeros ? '0' : ' ');
    if (negative && !zeros) out.Put('-');
    while (count > 0) out.Put(digits[--count]);
}

}  // namespace

// The conversions the program uses, and nothing else: %s (with an optional .* precision), %d, %u and
// %x (with an optional 0 flag, width and l), and %%. Any other conversion is an error.
bool FormatText(char *dst, size_t size, const char *format, ...) {
    if (size == 0) return false;
    va_list args;
    va_start(args, format);
    Sink out{dst, size, 0};
    bool known = true;
    for (const char *p = format; *p && known; ++p) {
        if (*p != '%') {
            out.Put(*p);
            continue;
        }
        bool zeros = *++p == '0';
        if (zeros) ++p;
        int width = 0;
        while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
        int precision = -1;
        if (p[0] == '.' && p[1] == '*') {
            precision = va_arg(args, int);
            p += 2;
        }
        bool isLong = *p == 'l';
        if (isLong) ++p;
        switch (*p) {
        case 's': {
            const char *text = va_arg(args, const char *);
            if (!text) text = "(null)";
            for (size_t i = 0; text[i] && (precision < 0 || i < static_cast<size_t>(precision)); ++i) out.Put(text[i]);
            break;
        }
        case 'd': {
            long value = isLong ? va_arg(args, long) : va_arg(args, int);
            unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
            PutNumber(out, magnitude, 10, value < 0, width, zeros);
            break;
        }
        case 'u':
        case 'x':
            PutNumber(out, isLong ? va_arg(args, unsigned long) : va_arg(args, unsigned), *p == 'x' ? 16 : 10, false,
                      width, zeros);
            break;
        case '%':
            out.Put('%');
            break;
        default:
            known = false;  // unknown, or the format ends inside a conversion
            break;
        }
    }
    va_end(args);
    dst[out.used < size ? out.used : size - 1] = '\0';
    return known && out.used < size;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(std::string_view(text.data(), prefix.size()), prefix);
}

// Printable ASCII apart from the hyphen and the apostrophe, which the word sort weighs apart.
static bool IsPlainAscii(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '-' && c != '\''; }

static unsigned char FoldAscii(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

uint32_t NoCaseDigest(std::string_view text) {
    uint32_t digest = 2166136261u;  // FNV-1a over the folded characters, then the length
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (!IsPlainAscii(u)) return 0;
        digest = (digest ^ FoldAscii(u)) * 16777619u;
    }
    digest = (digest ^ static_cast<uint32_t>(text.size())) * 16777619u;
    return digest ? digest : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    // Two plain ASCII texts are equal in the collation exactly when their letters fold equal. The
    // collation call costs about a microsecond under Wine, and the log reader's repeat searches
    // make millions of comparisons at full lists, so it is kept for the other texts.
    bool plain = true;
    bool folded = true;
    for (size_t i = 0; i < a.size() && plain; i++) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        plain = IsPlainAscii(ca) && IsPlainAscii(cb);
        folded = folded && FoldAscii(ca) == FoldAscii(cb);
    }
    if (plain) return folded;
    // CompareStringA follows the ANSI collation the way lstrcmpiA does, without needing terminators.
    return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                          b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}
