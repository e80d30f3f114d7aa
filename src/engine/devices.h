// Taking a virtual device driver out of the [386Enh] section of SYSTEM.INI.
#pragma once
#include <cstddef>
#include <string_view>

#include "base/platform.h"
#include "base/sizes.h"

// RemoveDeviceLine - comments out (";" in front) every "device=" line of SYSTEM.INI's [386Enh]
// section that names path, in full or relative to the system directory. SYSTEM.INI is rewritten
// through the scratch file "~QXRV383.TMP" and replaced only when a line changed and everything was
// written; otherwise it stays byte for byte as it was and no scratch file is left.
void RemoveDeviceLine(const char *path);

// The calls that put the rewritten SYSTEM.INI in place.
struct SystemIniCalls {
    BOOL(WINAPI *flushFileBuffers)(HANDLE file);
    BOOL(WINAPI *moveFileEx)(LPCSTR existing, LPCSTR target, DWORD flags);
};

// RemoveDeviceLineWith - RemoveDeviceLine with these calls given. SYSTEM.INI is replaced only once
// the scratch file was flushed to the disk; where MoveFileExA is missing (it reports
// ERROR_CALL_NOT_IMPLEMENTED), the old file is moved aside and deleted only after the new one is in
// place. Windows only.
void RemoveDeviceLineWith(const char *path, const SystemIniCalls &calls);

// The pure steps of the rewrite, portable and tested on their own.

// SYSTEM.INI lines shorter than this are rewritten; a longer line makes the rewrite give up.
enum : size_t { DEVICE_LINE_SIZE = LONG_TEXT_SIZE };

// RelativeDeviceName - devicePath without the leading systemDirectory (which ends in a backslash)
// when it begins with it, letters compared without regard to case; otherwise the whole path.
std::string_view RelativeDeviceName(std::string_view devicePath, std::string_view systemDirectory);

// Where the scan of SYSTEM.INI stands: inside the [386Enh] section or not.
struct DeviceScan {
    bool inSection;
};

// IsDeviceLineToRemove - follows the section over line and tells whether line is a "device=" line
// of [386Enh] naming relativeName or fullPath. Leading blanks and tabs are passed over; a line
// beginning with "[" ends the section without starting one.
bool IsDeviceLineToRemove(DeviceScan *scan, std::string_view line, std::string_view relativeName,
                          std::string_view fullPath);

enum DeviceRewrite { DEVICE_REWRITE_UNCHANGED, DEVICE_REWRITE_CHANGED, DEVICE_REWRITE_FAILED };

// RewriteDeviceLines - copies SYSTEM.INI (source, read from its start through ReadLine) to target
// with the device lines commented out. CHANGED only when a line was commented out and every byte
// was written; FAILED when target is not a faithful copy: a short write or read, a line longer
// than DEVICE_LINE_SIZE - 1, or line breaks other than CR LF (which the line reader cannot give
// back as they were). Every line is copied, the last one also without a line break after it.
DeviceRewrite RewriteDeviceLines(HFILE source, HFILE target, std::string_view relativeName,
                                 std::string_view fullPath);
