// The status file's text: the built-in template and the placeholder expansion.
#include "shell/status.h"

#include <cstring>

#include "base/messages.h"
#include "base/places.h"
#include "base/text.h"

// Two spaces per nesting level; every line ends in CR LF, the last one too.
#define STATUS_ATTRIBUTE(name, id, value)                                                                 \
    "    START ATTRIBUTE\r\n"                                                                             \
    "      NAME = \"" name "\"\r\n"                                                                       \
    "      ID = " id "\r\n"                                                                               \
    "      ACCESS = READ-ONLY\r\n"                                                                        \
    "      STORAGE = SPECIFIC\r\n"                                                                        \
    "      TYPE = STRING(255)\r\n"                                                                        \
    "      VALUE = \"" value "\"\r\n"                                                                     \
    "    END ATTRIBUTE\r\n"

const char kBuiltInStatusTemplate[BUILT_IN_STATUS_SIZE + 1] =
    "START COMPONENT\r\n"
    "  NAME = \"WORKSTATION\"\r\n"
    "  START GROUP\r\n"
    "    NAME = \"ComponentID\"\r\n"
    "    ID = 1\r\n"
    "    CLASS = \"DMTF|ComponentID|1.0\"\r\n"
    STATUS_ATTRIBUTE("Manufacturer", "1", "%1%")
    STATUS_ATTRIBUTE("Product", "2", "%2%")
    STATUS_ATTRIBUTE("Version", "3", "%3%")
    STATUS_ATTRIBUTE("Serial Number", "4", "%4%")
    STATUS_ATTRIBUTE("%5%", "5", "%6%")
    "  END GROUP\r\n"
    "  START GROUP\r\n"
    "    NAME = \"%5%Status\"\r\n"
    "    ID = 2\r\n"
    "    CLASS = \"MICROSOFT|JOBSTATUS|1.0\"\r\n"
    STATUS_ATTRIBUTE("Status", "1", "%7%")
    STATUS_ATTRIBUTE("Description", "2", "%8%")
    "  END GROUP\r\n"
    "END COMPONENT\r\n";

#undef STATUS_ATTRIBUTE

static_assert(sizeof kBuiltInStatusTemplate == BUILT_IN_STATUS_SIZE + 1, "the built-in template is 1510 bytes");

void FormatStatusDateTime(char *buffer, size_t size, int year, int month, int day, int hour, int minute) {
    FormatText(buffer, size, "%02d/%02d/%02d %d:%02d", month, day, year % 100, hour, minute);
}

const char *StatusReplacement(const StatusValues &values, char digit) {
    switch (digit) {
    case '1': return values.manufacturer;
    case '2': return values.product;
    case '3': return values.versionNumber;
    case '4': return values.serialNumber;
    case '5': return values.rollback ? "Rollback" : "Uninstall";
    case '6': return values.dateTime;
    case '7': return values.cancelled || values.incomplete ? "Failed" : "Success";
    case '8':
        if (values.cancelled) return "Canceled by user";
        return values.restartPending && !values.incomplete ? "Restart needed to finish" : "";
    default: return nullptr;
    }
}

namespace {

// A result that does not fit keeps its whole lines: a management agent reads a line cut in the
// middle as a broken record, a missing line as the end of the text.
void CutAtLastLineBreak(char *buffer, size_t length) {
    for (size_t i = length; i >= 2; i--) {
        if (buffer[i - 2] == '\r' && buffer[i - 1] == '\n') {
            buffer[i] = '\0';
            return;
        }
    }
    buffer[length] = '\0';  // no line break at all: the text is cut at the buffer's end
}

}  // namespace

bool ExpandStatusTemplate(const char *text, const StatusValues &values, char *buffer, size_t size) {
    if (size == 0) return false;
    const size_t limit = size - 1;
    size_t length = 0;
    for (const char *at = text; *at;) {
        const char *replacement = at[0] == '%' && at[1] && at[2] == '%' ? StatusReplacement(values, at[1]) : nullptr;
        std::string_view piece = replacement ? std::string_view(replacement) : std::string_view(at, 1);
        if (piece.size() > limit - length) {
            memcpy(buffer + length, piece.data(), limit - length);
            CutAtLastLineBreak(buffer, limit);
            return false;
        }
        memcpy(buffer + length, piece.data(), piece.size());
        length += piece.size();
        at += replacement ? 3 : 1;
    }
    buffer[length] = '\0';
    return true;
}

bool ExpandStatusLineBreaks(char *buffer, size_t size, bool cutWhenRead) {
    bool whole = ExpandMarkToLineBreaks(buffer, size, '^') && !cutWhenRead;
    if (!whole && size > 0) CutAtLastLineBreak(buffer, strnlen(buffer, size - 1));
    return whole;
}

namespace {

// A plain file name, to stand in the Windows directory itself: no drive, no folder, no "..", no
// device (whatever its extension: writing the status file there would write to the device). The
// device names are the guard's own, so that the two never disagree.
bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name.find_first_of("\\/:") != std::string_view::npos) return false;
    return name != "." && name != ".." && !IsDeviceFileName(name);
}

}  // namespace

bool StatusFilePath(char *buffer, size_t size, const char *windowsDirectory, const char *mifName) {
    if (!IsPlainFileName(mifName)) return false;
    if (!CopyText(buffer, size, windowsDirectory)) return false;
    size_t length = strlen(buffer);
    if (length == 0) return false;
    if (buffer[length - 1] != '\\' && !AppendText(buffer, size, "\\")) return false;
    return AppendText(buffer, size, mifName);
}
