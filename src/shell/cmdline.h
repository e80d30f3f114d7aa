// The command line: the command tail of the process and its grammar (switches, log path, title).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/sizes.h"

struct CommandLine {
    int32_t automaticStart;    // /A or /S
    int32_t silent;            // /S or /N
    int32_t unattended;        // /N: silent, and nothing ever waits for a person or restarts
    int32_t rollback;          // /R
    int32_t relaunched;        // lower-case /z
    char remainder[TEXT_SIZE];  // what follows the switches and their spaces, whole
    char logPath[TEXT_SIZE];    // the remainder up to its first space (the whole remainder
                                        // of a relaunched run, which its own step splits)
    int32_t hasTitle;          // a space followed the log path
    int32_t logPathCut;        // the tail did not fit its 255 characters within the log path (or
                               // a relaunched run's remainder): logPath and remainder are empty
    char title[TEXT_SIZE];      // the text after that space, without its enclosing quotes
};

// CommandTailOf - the command tail of a process command line: what follows the program name
// (quoted or not) and the blanks (characters up to the space) after it.
const char *CommandTailOf(const char *commandLine);

// ParseCommandTail - reads the switches (/A, /S, /R, /N, /Z, /z; each exactly two characters, spaces
// between them skipped; any other letter ends them), then splits the remainder into the log path
// and the window title unless the run is relaunched. A tail longer than 255 characters is cut; a
// cut that falls within the log path or a relaunched remainder refuses it (logPathCut): a path cut
// short names some other file. A cut title is only shown shorter.
void ParseCommandTail(std::string_view tail, CommandLine *out);

// ParseRunCommand - the command line of a run: the tail as ParseCommandTail reads it, except that
// an empty tail with a log found beside the program (logBeside not empty) takes that log whole as
// the log path, blanks and all, with no title: a path is never split into a log and a title.
void ParseRunCommand(std::string_view tail, std::string_view logBeside, CommandLine *out);

// StartsInPlace - whether the tail begins with /Z or /z: such a run makes no temporary copy.
bool StartsInPlace(std::string_view tail);
