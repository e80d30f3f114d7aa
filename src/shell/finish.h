// The end of a run: the restart prompt, the release of everything the run acquired, the restart
// program for Windows NT, the self-removal and the restart of the machine.
#pragma once

// AskToRestart - when a replacement waits for a restart and the run is not silent, asks message 68
// with OK and Cancel over the wizard; Cancel clears restartNeeded.
void AskToRestart();

// EndOfRun - destroys the background window, dispatches messages until WM_QUIT, releases everything
// the run acquired, writes the restart program on Windows NT when a restart is wanted, starts the
// temporary copy when the uninstall asked to delete the program's own file, and restarts the machine
// when a restart is still wanted. An unattended run writes no restart program and never restarts:
// the replacements stay pending for the restart its starter makes.
void EndOfRun();

// RemoveSelf - after a run that ended done: an in-place run deletes its settings file, a run with a
// temporary copy starts that copy when the uninstall asked to delete the program's own file. A
// cancelled or incomplete run keeps both for the run that finishes the job.
void RemoveSelf();

// WriteRestartProgram - writes the restart program carried as a resource of the module into path.
// True when every byte was written.
bool WriteRestartProgram(const char *path);

// RestartProgramPath - "_MSRSTRT.EXE" in the Windows directory, in buffer (size bytes); false when it
// does not fit.
bool RestartProgramPath(char *buffer, unsigned size);
