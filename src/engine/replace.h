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

// What a target's name is followed by in the name of the copy staged beside it (see CopyBack).
constexpr char kStagedSuffix[] = ".~ku";

// CopyBack - puts the backup copy source back over target and deletes the backup. The backup is
// first copied beside target (target's name followed by kStagedSuffix), and target is replaced only
// by that whole copy; when target is in use, the copy waits under a replacement name and the
// replacement is scheduled for the next restart. Returns false when the backup could not be put
// back (the copy failed, as on a full drive; a name did not fit or no replacement name was free;
// the schedule failed): target and the backup then stay as they were, no staged copy is left and
// no restart is asked for.
bool CopyBack(const char *source, const char *target);

// CopyBackWith - the same with the scheduling given; schedule returns false when it scheduled
// nothing usable. putBack, when given, is told once target has the backup (or has it scheduled)
// and before the backup is deleted: a run stopped between the two, or a backup that cannot be
// deleted, then leaves word that it was put back.
bool CopyBackWith(const char *source, const char *target, bool (*schedule)(const char *staged, const char *target),
                  void (*putBack)(const char *target) = nullptr);

// CopyBackNoted - CopyBack with putBack told as CopyBackWith tells it.
bool CopyBackNoted(const char *source, const char *target, void (*putBack)(const char *target));

// DeleteAtRestart - asks the system to delete path during the next restart.
void DeleteAtRestart(const char *path);

// ScheduleDeletionAtRestart - asks the system to delete an installed file during the next restart:
// on Windows NT a delayed deletion, elsewhere a "NUL=" line in WININIT.INI with the file's short
// form (that restart runs before long names exist). False when nothing usable was scheduled: the
// system refused, or the short form could not be made or would not fit.
bool ScheduleDeletionAtRestart(const char *path);
