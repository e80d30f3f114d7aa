#include "uninstall/shared.h"

#include "base/runstate.h"
#include "engine/shared.h"
#include "ui/shared_prompt.h"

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
    int32_t state = LowerSharedCount(path);
    if (state == SHARED_STILL_USED) return SHARED_FILE_KEEP;
    if (state != SHARED_LAST_USE) return SHARED_FILE_NOT_COUNTED;
    int32_t answer = AnswerFor(path);
    RemoveSharedCount(path);  // its last use is gone, whatever the answer
    return answer == SHARED_ANSWER_YES ? SHARED_FILE_REMOVE : SHARED_FILE_KEEP;
}
