// The relaunch command and its reading by the relaunched copy.
#include "shell/relaunch.h"

#include <cstring>

#include "base/text.h"

namespace {

bool HasBlank(const char *text) { return strchr(text, ' ') != nullptr; }

// Appends text, enclosed in double quotes when it holds a blank; false when cut.
bool AppendWord(char *buffer, size_t size, const char *text) {
    // A path with a blank is quoted so that the reader can find where it ends. Each append fails
    // once the buffer is full.
    if (!HasBlank(text)) return AppendText(buffer, size, text);
    return AppendText(buffer, size, "\"") && AppendText(buffer, size, text) && AppendText(buffer, size, "\"");
}

}  // namespace

// For example, a copy at C:\T\Q.EXE, the program "C:\Program Files\X\U.EXE" and C:\Logs give:
// C:\T\Q.EXE /z "C:\Program Files\X\U.EXE" C:\Logs. The log directory is not quoted: the reader
// takes everything after the blank.
bool BuildRelaunchCommand(char *buffer, size_t size, const char *copyPath, const char *programPath,
                          const char *logDirectory) {
    if (size == 0) return false;
    buffer[0] = '\0';
    bool whole = AppendWord(buffer, size, copyPath) && AppendText(buffer, size, " /z ") &&
                 AppendWord(buffer, size, programPath) && AppendText(buffer, size, " ") &&
                 AppendText(buffer, size, logDirectory);
    // A cut command is emptied, so no partial command can be started.
    if (!whole) buffer[0] = '\0';
    return whole;
}

void SplitRelaunchRemainder(const char *remainder, RelaunchTarget *target) {
    *target = RelaunchTarget{};
    std::string_view rest(remainder);
    std::string_view program;
    if (!rest.empty() && rest[0] == '"') {
        size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) close = rest.size();
        // A missing closing quote makes the rest of the text the program path.
        program = std::string_view(rest.data() + 1, close - 1);
        rest = close < rest.size() ? std::string_view(rest.data() + close + 1, rest.size() - close - 1) : "";
        if (!rest.empty() && rest[0] != ' ') rest = "";  // text glued to the quote is no log directory
    } else {
        size_t space = rest.find(' ');
        program = std::string_view(rest.data(), space == std::string_view::npos ? rest.size() : space);
        // The rest keeps its leading blank, which the log step skips by starting one character
        // later.
        rest = std::string_view(rest.data() + program.size(), rest.size() - program.size());
    }
    CopyText(target->programPath, program);
    size_t slash = program.rfind('\\');
    // The directory is everything before the last backslash: "C:\Program Files\X\U.EXE" gives
    // "C:\Program Files\X". A path with no backslash leaves the directory empty.
    if (slash != std::string_view::npos) CopyText(target->programDirectory, std::string_view(program.data(), slash));
    if (rest.empty()) return;  // no blank after the program path: no log directory
    std::string_view log(rest.data() + 1, rest.size() - 1);
    // Only one trailing backslash is dropped: "C:\Logs\" becomes "C:\Logs".
    if (!log.empty() && log.back() == '\\') log = std::string_view(log.data(), log.size() - 1);
    CopyText(target->logDirectory, log);
}

bool IsProgramFilePath(const RelaunchTarget &target) {
    size_t length = strlen(target.programPath);
    return length > 0 && target.programPath[length - 1] != '\\';
}
