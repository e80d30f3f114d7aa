// Device lines of SYSTEM.INI.
#pragma once

// RemoveDeviceLine - comments out the [386Enh] device line that loads path.
void RemoveDeviceLine(const char *path);
