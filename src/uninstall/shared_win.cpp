#include "uninstall/shared.h"

#include "base/runstate.h"
#include "engine/report.h"
#include "engine/shared.h"
#include "ui/shared_prompt.h"
#include "uninstall/lowered.h"

static_assert(SHARED_FILE_KEEP == 1 && SHARED_FILE_REMOVE == 2, "a noted outcome is a counter check's result");

int32_t sharedNoToAll;

// Asks about the file unless the run is silent or the user chose No to All; the answer, or No.
static int32_t AnswerFor(const char *path) {
    if (runState.silent || sharedNoToAll) return SHARED_ANSWER_NO;
    int32_t answer = AskRemoveSharedFile(path);
    if (answer == SHARED_ANSWER_NO_TO_ALL) sharedNoToAll = 1;
    return answer;
}

int CheckSharedFile(const char *path) {
    if (!runState.newShell) return SHARED_FILE_NOT_COUNTED;  // older systems keep no counters
    // An earlier run on this log lowered it already: its outcome stands, the counter is not lowered again.
    if (int32_t noted = LoweredBefore(path)) return noted;
    int32_t count = SharedCountOfFile(path);
    if (count < 1) return SHARED_FILE_NOT_COUNTED;
    int outcome = count > 1 || AnswerFor(path) != SHARED_ANSWER_YES ? SHARED_FILE_KEEP : SHARED_FILE_REMOVE;
    // Noted before the counter changes: a counter that cannot be noted stays as it is, with its file,
    // and the log stays for a later run.
    if (!NoteLowered(path, outcome)) {
        runState.recordLeftUndone = 1;
        return SHARED_FILE_KEEP;
    }
    if (count > 1) LowerSharedCount(path);
    else RemoveSharedCount(path);  // its last use is gone, whatever the answer
    if (outcome == SHARED_FILE_KEEP)
        ReportItem(REPORT_KEPT, "delete file", path,
                   count > 1          ? "other programs still use it"
                   : runState.silent  ? "a shared file no program uses: a silent run keeps it"
                                      : "a shared file no program uses: the user kept it");
    return outcome;
}
