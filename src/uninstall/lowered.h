// The shared counters a run has lowered, noted in a file beside the install log before each one is
// changed, so that a run stopped part-way and started again on the same log does not lower them a
// second time: it takes each noted file's outcome as the first run had it.
//
// The note is "<log path>.~kc": its first line is the log's stamp when the note was begun, its size
// and last-write time (a log that has since grown, been cut or written anew makes the note stale),
// then one line per counter, "<outcome> <path>" (1: the file stays, 2: it goes), and one line per
// other action that must happen once, "<kind letter> <key>" (a program run, a file registered or
// unregistered), written before the action. It lives as long as the log: it goes when the log is
// deleted, and when it is cut by a rollback it is begun anew for the cut log with the line
// "C rollback", kept until the run's very end: a rollback started again after a stop there rolls
// back nothing more.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// NoteStampOf - the note's first line, without its line break: the stamp of the log it belongs to.
std::string_view NoteStampOf(std::string_view note);

// The stamp of a log: its size and a digest of its bytes, "<size> <digest in hex>". A note stays
// the log's while the log begins with the bytes it was stamped for: a section appended since (an
// installation run again) keeps it, a cut or a log written anew makes it stale. (A note stamped
// with the log's size and last-write time, three numbers, belongs to that log only as it stood.)
// LogDigest - the digest of bytes, continuing from digest (kLogDigestStart for the first bytes).
constexpr uint32_t kLogDigestStart = 2166136261u;
uint32_t LogDigest(uint32_t digest, const char *bytes, size_t count);

// ParseContentStamp - the size and digest of a stamp of that form; false for any other text.
bool ParseContentStamp(std::string_view stamp, uint32_t &size, uint32_t &digest);

// NotedOutcome - the outcome a note gives for path (compared without regard to letter case), or 0
// when the note does not name it.
int32_t NotedOutcome(std::string_view note, std::string_view path);

// NotedAction - whether the note holds the whole line "<kind> <key>" (key compared without regard
// to letter case).
bool NotedAction(std::string_view note, char kind, std::string_view key);

// The kinds of once-only actions.
enum : char {
    ACTION_PROGRAM_RUN = 'P',  // key: the program's position in the log and its command
    ACTION_REGISTERED = 'R',   // key: the file registered again after its backup was put back
    ACTION_UNREGISTERED = 'U', // key: the file unregistered before its removal
    ACTION_PUT_BACK = 'B',     // key: a file its backup was put back over (or scheduled to be)
    ACTION_CUT = 'C',          // key "rollback": the log was cut by a rollback
    ACTION_INI_COPY = 'I',     // key "<copy>|<file>": an INI file is being rewritten with this copy
    ACTION_INI_COPY_GONE = 'i',  // the same key: the rewrite ended and the copy is gone
};

// EachOpenAction - calls each with the key of every line "<kind> <key>" of the note that no later
// line "<closedBy> <key>" closes, in the note's order.
void EachOpenAction(std::string_view note, char kind, char closedBy, void (*each)(std::string_view key));

// How the note of a log is held.
enum NoteHold : int {
    NOTE_HELD,            // this run holds it: no other run can work on the log until it ends
    NOTE_HELD_ELSEWHERE,  // another run, still going, holds it: this one must change nothing
    NOTE_NOT_HELD,        // it cannot be opened (a path that does not fit, a read-only folder):
                          // counters are then left as they are, and the log stays
};

// HoldLoweredCounters - opens the note of the log at logPath, creating it empty when there is none,
// and holds it to the run's end, so that a second run on the same log cannot start and the run's
// own folder removal cannot delete it; reads it when it belongs to the log as it stands (a stale
// note is begun anew at the first counter lowered). Holding it again for the same log changes
// nothing.
NoteHold HoldLoweredCounters(const char *logPath);

// OpenLoweredCounters - reads the note of the log at logPath, as a program beside a run may (the
// preview), without holding it; nothing can be noted through it.
void OpenLoweredCounters(const char *logPath);

// LoweredBefore - the outcome an earlier run on this log noted for path, or 0.
int32_t LoweredBefore(const char *path);

// NoteLowered - notes path's outcome before its counter changes, written through to the disk.
// False when the note cannot be written: the counter must then stay as it is.
bool NoteLowered(const char *path, int32_t outcome);

// DoneBefore - whether an earlier run on this log noted the action (kind, key).
bool DoneBefore(char kind, const char *key);

// NoteAction - notes the action (kind, key) before it is done, written through to the disk. False
// when the note cannot be written: the action must then not be done, so that it happens at most
// once.
bool NoteAction(char kind, const char *key);

// EachOpenActionBefore - EachOpenAction over the note an earlier run on this log left.
void EachOpenActionBefore(char kind, char closedBy, void (*each)(std::string_view key));

// NoteLogCut - the log at logPath was just cut by a rollback: the note is begun anew for the log
// as it now stands, holding only the cut, and kept until CloseLoweredCounters at the run's end.
void NoteLogCut(const char *logPath);

// CutByRollbackBefore - whether an earlier rollback on this log cut it to what it now is and was
// stopped before its end: a rollback then rolls back nothing more. A run that is no rollback
// empties such a note, so that no later rollback takes it for its own.
bool CutByRollbackBefore(bool rollback);

// CloseLoweredCounters - the run is over and the log stays: the note stays with it, unless this
// run made it and noted nothing, or noted only the log's cut (the run then reached its end).
// DropLoweredCounters - the log was deleted or cut: the note goes.
void CloseLoweredCounters();
void DropLoweredCounters();
