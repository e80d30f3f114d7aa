// The install log reader: turns INSTALL.LOG into the item model.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/sizes.h"
#include "log/leftout.h"

// The system's use counts of shared files, one value per file, under HKEY_LOCAL_MACHINE.
extern const char kSharedDllsKey[];

// passedOverLineNote - called for each line after the title line that the reader examines and
// passes over: no section, header, marker or record keyword begins it (a follow-up line where no
// record expects it, or an unknown line). Null in the program; set by kuninst-log check.
extern void (*passedOverLineNote)(int32_t offset, const char *line);

// shownNote - called with what the reader shows: the background window's caption (box false,
// caption only) and each failure's message box. Null in the program; kuninst-log prints from it,
// whether or not a display shows the window and the box.
extern void (*shownNote)(bool box, const char *text, const char *caption);

// ReadInstallLog - reads the whole log at logPath into the item lists, the log header and the
// reader results; logDirectory (TEXT_SIZE bytes) receives the highest directory the
// installation created that holds the log, in short form with a trailing backslash. Sets the
// background window's caption unless a title was given. Returns 0 on success, 1 after a failure
// that was reported to the user (log not readable, not a log, missing administrator rights).
int ReadInstallLog(const char *logPath, char *logDirectory);

// ReportCannotOpenLog - tells the user, as the reader does, that the log cannot be opened (message
// 3); nothing is shown in a silent run.
void ReportCannotOpenLog();

// ReportAlreadyRunning - tells the user, as the reader tells its failures (not in a silent run),
// that another run is already uninstalling from this log (message 69).
void ReportAlreadyRunning();
