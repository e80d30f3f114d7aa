// kuninst-log leftovers: the items of an install log that are still on this machine.
#pragma once
#include <string>

// ListLeftovers - adds to the report one entry per item of the item model just read from logPath
// that is still on this machine ("<kind>: <item>"), those the uninstall keeps on purpose apart
// ("kept on purpose: ..."), or "nothing left" (the folder of the log counts only when it holds more
// than the log and the product's items); with rollback only the items of the last section, as a
// rollback would leave them. Returns 1 when something is left, else 0. Changes nothing.
int ListLeftovers(const char *logPath, bool rollback);
