// The exit code a run ends with, from how it ended.
#include <gtest/gtest.h>

#include "shell/exitcode.h"

// Every way a run can end maps to one exit code, and no two codes are equal.
TEST(ExitCode, EachEndHasItsOwnCode) {
    // Members of RunEnd beyond those listed in an entry are value-initialized, so entries of five,
    // six or eight values can share one table.
    struct Case {
        const char *context;
        RunEnd end;
        int code;
    } cases[] = {
        {"done", {true, false, false, false, false}, EXIT_DONE},
        {"log refused", {true, true, false, false, false}, EXIT_REFUSED},
        {"no log chosen", {true, false, true, false, false}, EXIT_CANCELLED},
        {"cancelled", {true, false, false, true, false}, EXIT_CANCELLED},
        {"a record left undone", {true, false, false, false, true}, EXIT_INCOMPLETE},
        {"cancelled with records left undone", {true, false, false, true, true}, EXIT_CANCELLED},
        {"a log refused before anything could be undone", {true, true, false, false, true}, EXIT_REFUSED},
        {"no window", {false, false, false, false, false}, EXIT_NOT_RUN},
        {"another run on the same log", {true, false, false, false, false, true}, EXIT_NOT_RUN},
        {"unattended, done", {true, false, false, false, false, false, true, false}, EXIT_DONE},
        {"unattended, a restart left to make", {true, false, false, false, false, false, true, true},
         EXIT_DONE_RESTART_NEEDED},
        {"a restart the run makes itself", {true, false, false, false, false, false, false, true}, EXIT_DONE},
        {"unattended, no log found", {true, false, true, false, false, false, true, false}, EXIT_REFUSED},
        {"unattended, incomplete with a restart left", {true, false, false, false, true, false, true, true},
         EXIT_INCOMPLETE},
        {"unattended, refused", {true, true, false, false, false, false, true, true}, EXIT_REFUSED},
        {"unattended, another run on the log", {true, false, false, false, false, true, true, false}, EXIT_NOT_RUN},
    };
    // The context is streamed with each check so that a failure names its case, e.g. "cancelled
    // with records left undone" must give EXIT_CANCELLED rather than EXIT_INCOMPLETE.
    for (const Case &c : cases) EXPECT_EQ(ExitCodeOf(c.end), c.code) << c.context;
    // All six codes the table uses; a shared value would make two different ends look alike to
    // whatever reads the exit code.
    const int codes[] = {EXIT_DONE, EXIT_REFUSED, EXIT_CANCELLED, EXIT_INCOMPLETE, EXIT_NOT_RUN,
                         EXIT_DONE_RESTART_NEEDED};
    // Compares each pair once: for six codes that is 6*5/2 = 15 checks.
    for (size_t i = 0; i < sizeof codes / sizeof codes[0]; i++)
        for (size_t j = i + 1; j < sizeof codes / sizeof codes[0]; j++)
            EXPECT_NE(codes[i], codes[j]) << "two ends share a code";
}
