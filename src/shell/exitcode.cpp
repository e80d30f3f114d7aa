#include "shell/exitcode.h"

int ExitCodeOf(const RunEnd &end) {
    if (!end.started || end.alreadyRunning) return EXIT_NOT_RUN;
    if (end.logRefused) return EXIT_REFUSED;
    if (end.noLog && end.unattended) return EXIT_REFUSED;  // nobody was asked: the log was not found
    if (end.noLog || end.cancelled) return EXIT_CANCELLED;
    // A cancel leaves records undone too; it is told as the cancel it was.
    if (end.recordLeftUndone) return EXIT_INCOMPLETE;
    // Other runs restart the machine themselves (or the user declined): done is what they did.
    if (end.unattended && end.restartNeeded) return EXIT_DONE_RESTART_NEEDED;
    return EXIT_DONE;
}
