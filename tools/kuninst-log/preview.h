// kuninst-log preview: what an uninstall would do with the item model just read, phase by phase,
// decided by the driver's own decision functions, changing nothing on the machine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "report.h"

// How the previewed run goes: the wizard's method, whether it rolls back, and whether every record
// of the lists the user selects from is selected (a custom run that takes everything).
struct PreviewRun {
    int32_t method;
    bool rollback;
    bool selectAll;
};

// PreviewUninstall - adds to the report the run's heading, naming the log as logName (the path,
// or <stdin>), the records the reader left out (leftOut, as main words them), then what a silent run with these choices would do to every record of the item model,
// and what it would keep and why. Reads the disk and the shared counters only. Changes the records
// in place as the run would (a file kept by its counter loses its path).
void PreviewUninstall(const PreviewRun &run, const char *logPath, const char *logName,
                      const std::vector<ReportEntry> &leftOut);

// RegistryItemText - a registry key ("HKEY_CURRENT_USER\Software\X"), or a value of it when
// valueName is not null, as the preview names it.
std::string RegistryItemText(int32_t root, const char *key, const char *valueName);
