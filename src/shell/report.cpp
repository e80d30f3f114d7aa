/*
 * Builds the report's file name and the fixed words of its head and end. The name joins the
 * folder, a prefix, the title with unusable characters replaced and cut to 64, a timestamp and an
 * attempt suffix; the other functions turn exit codes or flags into texts.
 */
#include "shell/report.h"

#include <cstring>

#include "base/text.h"
#include "shell/exitcode.h"

namespace {

enum : size_t { REPORT_TITLE_CHARACTERS = 64 };

// Control characters below a blank and the nine reserved characters fail; the cast keeps bytes
// above 127 from comparing as negative.
bool FitsFileName(char c) {
    return static_cast<unsigned char>(c) >= ' ' && !strchr("\\/:*?\"<>|", c);
}

struct OutcomeText {
    int exitCode;
    const char *text;
};
constexpr OutcomeText kOutcomes[] = {
    {EXIT_DONE, "done"},
    {EXIT_REFUSED, "the log was refused: nothing was changed"},
    {EXIT_CANCELLED, "cancelled"},
    {EXIT_INCOMPLETE, "incomplete: something the log names stayed undone, and the log is kept for a later run"},
    {EXIT_NOT_RUN, "not run: nothing was changed"},
    {EXIT_DONE_RESTART_NEEDED, "done; a restart is needed to finish, and the changes it makes wait for it"},
};

}  // namespace

bool ReportFileName(char *buffer, size_t size, const char *folder, const char *title, const ReportTime &time,
                    int attempt) {
    // The empty folder is refused first, so length - 1 below never underflows.
    if (!folder[0] || !CopyText(buffer, size, folder)) return false;
    size_t length = strlen(buffer);
    if (buffer[length - 1] != '\\' && !AppendText(buffer, size, "\\")) return false;
    if (!AppendText(buffer, size, "KUNINST ")) return false;
    char name[REPORT_TITLE_CHARACTERS + 1];
    size_t n = 0;
    // A title "A/B:C" becomes "A_B_C"; characters past the 64th are dropped.
    for (const char *p = title; *p && n < REPORT_TITLE_CHARACTERS; p++) name[n++] = FitsFileName(*p) ? *p : '_';
    name[n] = '\0';
    if (n && (!AppendText(buffer, size, name) || !AppendText(buffer, size, " "))) return false;
    char stamp[48];
    FormatText(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", time.year, time.month, time.day, time.hour,
               time.minute, time.second);
    if (!AppendText(buffer, size, stamp)) return false;
    // Attempt 1 adds nothing; attempt 3 gives "...-3".
    if (attempt > 1) {
        FormatText(stamp, sizeof stamp, "-%d", attempt);
        if (!AppendText(buffer, size, stamp)) return false;
    }
    return AppendText(buffer, size, ".txt");
}

// A linear search of kOutcomes; a code not listed gives "unknown".
const char *RunOutcomeText(int exitCode) {
    for (const OutcomeText &outcome : kOutcomes)
        if (outcome.exitCode == exitCode) return outcome.text;
    return "unknown";
}

const char *RunMethodText(bool custom, bool rollback) {
    // Rollback is checked first, so it wins even when custom is set.
    if (rollback) return "rollback";
    return custom ? "custom" : "automatic";
}

const char *RestartText(bool neededByTheUninstall, bool stillWanted, bool unattended) {
    // The order matters: an unattended run reports the restart as left to its starter whatever
    // stillWanted says.
    if (!neededByTheUninstall) return "not needed";
    if (unattended) return "needed, and left to whoever started the run: the replacements wait for it";
    if (!stillWanted) return "needed; the user chose to restart later: the replacements wait for it";
    return "needed: the run restarts the machine now";
}
