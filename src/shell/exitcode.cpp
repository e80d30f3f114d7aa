#include "shell/exitcode.h"

int ExitCodeOf(const RunEnd &end) {
    if (!end.started || end.alreadyRunning) return EXIT_NOT_RUN;
    if (end.logRefused) return EXIT_REFUSED;
    if (end.noLog || end.cancelled) return EXIT_CANCELLED;
    // A cancel leaves records undone too; it is told as the cancel it was.
    if (end.recordLeftUndone) return EXIT_INCOMPLETE;
    return EXIT_DONE;
}
