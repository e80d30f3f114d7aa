// The process exit code: how a run ended, for the script or program that started it.
#pragma once
#include <cstdint>

// The exit codes. 0 is the only one that means the job is done.
enum ExitCode : int {
    EXIT_DONE = 0,        // the uninstall ran to its end (custom mode: what the user chose)
    EXIT_REFUSED = 1,     // the log could not be used: not found or opened, no install log, a path
                          // that does not fit, no administrator rights; nothing was changed
    EXIT_CANCELLED = 2,   // the user cancelled: the open-file dialog or the wizard, before or
                          // during the uninstall
    EXIT_INCOMPLETE = 3,  // the uninstall ran, but a record the log names stayed undone; the log
                          // is kept for a later run
    EXIT_NOT_RUN = 4,     // the program could not start its run (no memory, no window), or another
                          // run is uninstalling from the same log: nothing was changed
    // An unattended run (/N) whose uninstall ran to its end but left replacements or deletions for
    // the next restart, which it does not make: the code deployment tools read as "done, a restart
    // is needed to finish".
    EXIT_DONE_RESTART_NEEDED = 3010,
};

// How a run ended.
struct RunEnd {
    bool started;           // the start-up made its window and memory
    bool logRefused;        // the log path did not fit, or the reader refused the log
    bool noLog;             // no log was given, found or chosen
    bool cancelled;         // RunState cancelled
    bool recordLeftUndone;  // RunState recordLeftUndone
    bool alreadyRunning;    // another run holds the log's note: this one changed nothing
    bool unattended;        // RunState unattended (/N)
    bool restartNeeded;     // RunState restartNeeded: a change waits for the next restart
};

// ExitCodeOf - the exit code of a run: a run that did not start (or found another run on its log),
// then a refused log, then a cancel (the open-file dialog closed without a log counts as one; an
// unattended run, which asks for no log, ends without one as with a log not found), then a record
// left undone; otherwise done, which an unattended run that leaves a restart to be made tells apart.
int ExitCodeOf(const RunEnd &end);
