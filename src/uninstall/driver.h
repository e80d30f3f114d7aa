// The uninstall itself.
#pragma once

// PerformUninstall - carries out the chosen changes in eighteen phases, then removes the install
// log, cuts it back to the previous installation (rollback) or keeps it.
// The run itself does it in two steps, with the status file between them:
// RunUninstallPhases - the eighteen phases; the log stays held.
// SettleInstallLog - the log removed, cut or kept; the note of once-only actions stays held until
// CloseLoweredCounters at the run's very end.
void PerformUninstall(const char *logPath);
void RunUninstallPhases(const char *logPath);
void SettleInstallLog();
