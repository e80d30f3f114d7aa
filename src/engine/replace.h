// Finishing work on files that are in use: replacement at the next restart, deletion at restart.
#pragma once
#include <cstddef>
#include <cstdint>

// MakeReplacementName - puts into buffer (size bytes) a path in target's directory named
// "~QXU%04x.TMP" after the run's replacement counter that names nothing existing. The counter
// advances past every name tried and wraps. Returns false when the path would not fit or every one
// of the 65536 names exists; the buffer then holds no usable name.
bool MakeReplacementName(char *buffer, size_t size, const char *target);

// MakeReplacementNameWith - the same search with the existence test given.
bool MakeReplacementNameWith(char *buffer, size_t size, const char *target, bool (*exists)(const char *));

// ReplacementCounter / SetReplacementCounter - the run's counter of replacement names.
uint16_t ReplacementCounter();
void SetReplacementCounter(uint16_t value);

// CopyBack - puts the backup copy source back over target and deletes the backup; when target is
// in use, stages the copy beside it and schedules the replacement for the next restart. The backup
// is deleted only once the file is back or its replacement is scheduled; when the schedule fails,
// the staged copy is removed, the backup stays and no restart is asked for.
void CopyBack(const char *source, const char *target);

// CopyBackWith - the same with the scheduling given; schedule returns false when it scheduled
// nothing usable.
void CopyBackWith(const char *source, const char *target, bool (*schedule)(const char *staged, const char *target));

// DeleteAtRestart - asks the system to delete path during the next restart.
void DeleteAtRestart(const char *path);

// ScheduleDeletionAtRestart - asks the system to delete an installed file during the next restart:
// on Windows NT a delayed deletion, elsewhere a "NUL=" line in WININIT.INI with the file's short
// form (that restart runs before long names exist). False when nothing usable was scheduled: the
// system refused, or the short form could not be made or would not fit.
bool ScheduleDeletionAtRestart(const char *path);
