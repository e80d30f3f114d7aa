// Taking a virtual device driver out of the [386Enh] section of SYSTEM.INI.
#pragma once

// RemoveDeviceLine - comments out (";" in front) every "device=" line of SYSTEM.INI's [386Enh]
// section that names path, in full or relative to the system directory. SYSTEM.INI is rewritten
// through the scratch file "~QXRV383.TMP" and replaced only when a line changed and everything was
// written; otherwise it stays byte for byte as it was and no scratch file is left.
void RemoveDeviceLine(const char *path);
