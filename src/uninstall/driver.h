// The uninstall itself.
#pragma once

// PerformUninstall - carries out the chosen changes in eighteen phases, then removes the install
// log, cuts it back to the previous installation (rollback) or keeps it.
void PerformUninstall(const char *logPath);
