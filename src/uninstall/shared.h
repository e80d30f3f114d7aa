// Checking a shared file's counter before the file is removed, asking the user when it runs out.
#pragma once
#include <cstdint>

// Set when the user answered No to All: no later file of the run is asked about.
extern int32_t sharedNoToAll;

// Results of CheckSharedFile.
enum : int { SHARED_FILE_NOT_COUNTED = 0, SHARED_FILE_KEEP = 1, SHARED_FILE_REMOVE = 2 };

// CheckSharedFile - lowers path's counter (only on a new shell); when it runs out, asks whether the
// file may go (never in a silent run or after No to All). 0: not counted, 1: keep, 2: remove. Each
// counter is noted beside the log before it changes (uninstall/lowered.h): a counter an earlier run
// on the same log lowered gives that run's outcome and is not lowered again.
int CheckSharedFile(const char *path);
