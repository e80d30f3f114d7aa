// Installs a small product while recording it in an install log (see product.h).
#include "product.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "driver.h"
#include "ui/dialog_ids.h"

namespace e2e {

namespace {

// Formats the local time as two-digit month and day, four-digit year, then hours and minutes; that
// is 16 characters, well inside the 32-byte buffer.
std::string Today() {
    char text[32];
    time_t now = time(nullptr);
    strftime(text, sizeof text, "%m/%d/%Y %H:%M", localtime(&now));
    return text;
}

// Turns the profile-string call's nonzero-on-success result into a bool so the record methods can
// log only after a successful write.
bool WriteIniText(const std::string &path, const std::string &section, const std::string &key,
                  const std::string &value) {
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str()) != 0;
}

}  // namespace

// The log starts with a section line and is never empty of one; logPath_ is not touched again
// until Save.
ProductInstall::ProductInstall(const std::string &logPath, const std::string &title) : logPath_(logPath) {
    Section(title);
}

// A section is the start line with the current time, then the title line; calling it again later
// marks another installation in the same log, such as an upgrade.
void ProductInstall::Section(const std::string &title) {
    Line("***  Installation Started " + Today());
    Line("Title: " + title);
}

// Each record ends in CR LF and stays in memory; nothing reaches the disk before Save.
void ProductInstall::Line(const std::string &text) { log_ += text + "\r\n"; }

// A directory that already exists counts as made and is still recorded; any other failure returns
// false with no line logged, so the log only lists changes that happened.
bool ProductInstall::MakeDir(const std::string &path) {
    if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    Line("Made Dir: " + path);
    return true;
}

// With a backupPath and an existing target, the current file is copied there first, overwriting
// any earlier backup, and a failed copy stops before the target is written; with no existing
// target, nothing is copied but the "Backup Copy" line is still recorded.
bool ProductInstall::CopyFile(const std::string &path, const std::string &bytes, const std::string &backupPath) {
    if (!backupPath.empty() && PathExists(path) && !::CopyFileA(path.c_str(), backupPath.c_str(), FALSE)) return false;
    if (!WriteTextFile(path, bytes)) return false;
    Line("File Copy: " + path);
    if (!backupPath.empty()) Line("Backup Copy: " + backupPath);
    return true;
}

// The "INI New" line comes before the same four lines ChangeIni writes, marking the file as
// created by this installation; nothing is logged if the write fails.
bool ProductInstall::NewIni(const std::string &path, const std::string &section, const std::string &key,
                            const std::string &value) {
    if (!WriteIniText(path, section, key, value)) return false;
    Line("INI New: " + path);
    Line("INI File: " + path);
    Line("INI Sect: " + section);
    Line("INI Item: " + key);
    Line("INI Val: " + value);
    return true;
}

// An empty oldValue writes no "INI Old" line, so it is logged the same as having no old value.
bool ProductInstall::ChangeIni(const std::string &path, const std::string &section, const std::string &key,
                               const std::string &value, const std::string &oldValue) {
    if (!WriteIniText(path, section, key, value)) return false;
    Line("INI File: " + path);
    Line("INI Sect: " + section);
    Line("INI Item: " + key);
    Line("INI Val: " + value);
    if (!oldValue.empty()) Line("INI Old: " + oldValue);
    return true;
}

// Records key, value, name and root in that order, with no type or old line; the root is its
// numeric code, e.g. HKEY_LOCAL_MACHINE is logged as "RegDB Root: 2".
bool ProductInstall::NewRegValue(HKEY root, const std::string &key, const std::string &name,
                                 const std::string &value) {
    if (!SetRegText(root, key, name, value)) return false;
    Line("RegDB Key: " + key);
    Line("RegDB Val: " + value);
    Line("RegDB Name: " + name);
    Line("RegDB Root: " + std::to_string(RootCode(root)));
    return true;
}

// Unlike NewRegValue, this always writes a type line and an "Old" line, even when oldValue is
// empty.
bool ProductInstall::ChangeRegValue(HKEY root, const std::string &key, const std::string &name,
                                    const std::string &value, const std::string &oldValue) {
    if (!SetRegText(root, key, name, value)) return false;
    Line("RegDB Key: " + key);
    Line("RegDB Val: " + value);
    Line("RegDB Name: " + name);
    Line("RegDB Type: 0");  // text (REG_SZ)
    Line("RegDB Root: " + std::to_string(RootCode(root)));
    Line("RegDB Old: " + oldValue);
    return true;
}

// Creates only the last directory level, accepts one that exists, and puts a file with fixed text
// in it; only the directory is logged.
bool ProductInstall::FileTree(const std::string &directory, const std::string &fileName) {
    if (!CreateDirectoryA(directory.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    if (!WriteTextFile(directory + "\\" + fileName, "tree file")) return false;
    Line("File Tree: " + directory);
    return true;
}

// The data is stored as raw bytes of the given type; the log shows "(new)" in place of the value
// and one "Old" line for each entry of oldLines, none when it is empty.
bool ProductInstall::ChangeRegData(HKEY root, const std::string &key, const std::string &name, DWORD type,
                                   const std::string &data, const std::vector<std::string> &oldLines) {
    if (!SetRegData(root, key, name, type, data)) return false;
    // Log type codes: REG_EXPAND_SZ 1, REG_MULTI_SZ 2, REG_DWORD 3, REG_BINARY 4; REG_SZ and any
    // other type give 0.
    int typeCode = type == REG_EXPAND_SZ ? 1 : type == REG_MULTI_SZ ? 2 : type == REG_DWORD ? 3 : type == REG_BINARY ? 4 : 0;
    Line("RegDB Key: " + key);
    Line("RegDB Val: (new)");
    Line("RegDB Name: " + name);
    Line("RegDB Type: " + std::to_string(typeCode));
    Line("RegDB Root: " + std::to_string(RootCode(root)));
    for (const std::string &old : oldLines) Line("RegDB Old: " + old);
    return true;
}

// Sets "Top" in the key itself and "Bottom" two levels down; the second create makes the
// intermediate Deeper key. A failure in the second write returns false but leaves the first value
// in place.
bool ProductInstall::RegTree(HKEY root, const std::string &key) {
    if (!SetRegText(root, key, "Top", "tree") || !SetRegText(root, key + "\\Deeper\\Deepest", "Bottom", "tree"))
        return false;
    Line("RegDB Tree: " + key);
    Line("RegDB Root: " + std::to_string(RootCode(root)));
    return true;
}

// Execute, Service and Icon only add record lines and change nothing on the machine.
void ProductInstall::Execute(const std::string &command, const std::string &name) {
    Line("Execute Path: " + command);
    if (!name.empty()) Line("Execute Name: " + name);
}

void ProductInstall::Service(const std::string &name) { Line("Create Service: " + name); }

void ProductInstall::Icon(const std::string &group, const std::string &name, const std::string &command) {
    Line("Icon Group: " + group);
    Line("Icon Name: " + name);
    Line("Icon Cmd: " + command);
}

bool ProductInstall::Save() const { return WriteTextFile(logPath_, log_); }

// Any root not listed, including HKEY_CLASSES_ROOT, maps to 0.
int RootCode(HKEY root) {
    if (root == HKEY_CURRENT_USER) return 1;
    if (root == HKEY_LOCAL_MACHINE) return 2;
    if (root == HKEY_USERS) return 3;
    if (root == HKEY_CURRENT_CONFIG) return 4;
    return 0;  // HKEY_CLASSES_ROOT
}

// Creates the key if it is missing; a nonzero create result is an error code. The stored size
// counts the closing zero, e.g. "1.0" is stored as 4 bytes.
bool SetRegText(HKEY root, const std::string &key, const std::string &name, const std::string &value) {
    HKEY handle;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr)) return false;
    bool ok = RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(handle);
    return ok;
}

// Both an absent value and an empty one return ""; present is what tells them apart.
std::string RegText(HKEY root, const std::string &key, const std::string &name, bool *present) {
    if (present) *present = false;
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &handle)) return std::string();
    char data[1024];
    // One byte is held back so the terminator written below always fits; a value too large for the
    // buffer fails the query and reads as absent.
    DWORD size = sizeof data - 1, type = 0;
    LONG result = RegQueryValueExA(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(data), &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS) return std::string();
    if (present) *present = true;
    // Ending the text at the returned size keeps it correct even when the stored data has no
    // closing zero.
    data[size] = '\0';
    return std::string(data);
}

bool SetRegData(HKEY root, const std::string &key, const std::string &name, DWORD type, const std::string &data) {
    HKEY handle;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr)) return false;
    bool ok = RegSetValueExA(handle, name.c_str(), 0, type, reinterpret_cast<const BYTE *>(data.data()),
                             static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
    RegCloseKey(handle);
    return ok;
}

// type must not be null; it is set to REG_NONE first so every early return reports absence.
std::string RegData(HKEY root, const std::string &key, const std::string &name, DWORD *type) {
    *type = REG_NONE;
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_QUERY_VALUE, &handle)) return std::string();
    char data[1024];
    DWORD size = sizeof data;
    LONG result = RegQueryValueExA(handle, name.c_str(), nullptr, type, reinterpret_cast<BYTE *>(data), &size);
    RegCloseKey(handle);
    // Reset so that a failed query never leaves a type behind.
    if (result != ERROR_SUCCESS) {
        *type = REG_NONE;
        return std::string();
    }
    // Returns the bytes exactly as stored, zeros included; e.g. a REG_SZ "5" comes back as 2
    // bytes.
    return std::string(data, size);
}

// Any failure to open the key, for example missing read access, reads as absent.
bool RegKeyExists(HKEY root, const std::string &key) {
    HKEY handle;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle)) return false;
    RegCloseKey(handle);
    return true;
}

// A missing file, section or key all give the "" default.
std::string IniText(const std::string &path, const std::string &section, const std::string &key) {
    char value[1024];
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value, sizeof value, path.c_str());
    return value;
}

// A zero result (failure) or a result at least the buffer size (buffer too small) both give an
// empty string.
std::string SystemDirectory() {
    char directory[MAX_PATH];
    UINT n = GetSystemDirectoryA(directory, sizeof directory);
    return std::string(directory, n < sizeof directory ? n : 0);
}

std::string SelfRegCalls() { return RegText(HKEY_CURRENT_USER, kSelfRegKey, "Calls"); }

// The key is removed before the test so a value left by an earlier run cannot change the result.
InstalledProduct::InstalledProduct(const Sandbox &sandbox, const std::string &key, const std::string &title)
    : box(sandbox), regKey(key), install(sandbox.Path("APP\\INSTALL.LOG"), title) {
    RemoveRegTree(HKEY_CURRENT_USER, regKey);
}

// Only the registry key is removed here; the files stay with the sandbox.
InstalledProduct::~InstalledProduct() { RemoveRegTree(HKEY_CURRENT_USER, regKey); }

// An empty program path means the copy failed, and the process is then not started; the program
// runs with the sandbox directory as its working directory.
bool UninstallRun::Start(const Sandbox &box, const std::string &tail) {
    std::string exe = box.AddProgram();
    return !exe.empty() && process.Start(exe, tail, box.Dir());
}

// "#32770" is the standard dialog window class. On failure, every top-level window of the process
// is reported, then whether it has already ended.
bool UninstallRun::WaitWizard(const char *caption) {
    wizard = WaitForWindow(process.Id(), "#32770", caption);
    if (!wizard)
        for (HWND window : TopLevelWindows(process.Id()))
            ADD_FAILURE() << "window instead of the wizard: " << ClassOf(window) << " \"" << WindowText(window)
                          << "\"" << (IsShown(window) ? " shown" : " hidden");
    DWORD code = 0;
    // A zero wait only checks whether the process has ended; if it has not, code stays 0.
    if (!wizard) ADD_FAILURE() << "no wizard; ended: " << process.WaitExit(0, &code) << " code " << code;
    return wizard != nullptr;
}

bool UninstallRun::Exits(DWORD ms) { return ExitsWith(0, ms); }

// Timing out is reported apart from a wrong exit code, and either one fails the test.
bool UninstallRun::ExitsWith(DWORD expected, DWORD ms) {
    DWORD code = 99;
    if (!process.WaitExit(ms, &code)) {
        ADD_FAILURE() << "still running after " << ms << " ms";
        return false;
    }
    if (code != expected) ADD_FAILURE() << "exit code " << code << ", expected " << expected;
    return code == expected;
}

// The button is clicked only when its text is "&Finish", so calling this before the last page
// returns false without clicking.
bool UninstallRun::Finish() { return ItemText(wizard, IDC_NEXT) == "&Finish" && Click(wizard, IDC_NEXT); }

namespace {
// Each counter is a value under this key in HKEY_LOCAL_MACHINE, named by its file path.
constexpr char kSharedDlls[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
}

// Removes every tracked path, once for each time it was tracked.
SharedCounters::~SharedCounters() {
    for (const std::string &path : paths_) Remove(path);
}

bool SharedCounters::Set(const std::string &path, DWORD count) { return SetNumber(path, REG_DWORD, count); }

// Splits the count into bytes low byte first, whatever the type, e.g. 258 becomes 02 01 00 00;
// this lets a REG_BINARY hold a count too.
bool SharedCounters::SetNumber(const std::string &path, DWORD type, uint32_t count) {
    const unsigned char bytes[] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                   static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
    return SetData(path, type, std::string(reinterpret_cast<const char *>(bytes), sizeof bytes));
}

// The closing zero is stored as well, e.g. "3" is stored as 2 bytes.
bool SharedCounters::SetText(const std::string &path, const std::string &text) {
    return SetData(path, REG_SZ, std::string(text.c_str(), text.size() + 1));
}

// The path is tracked before the value is removed, so it is removed again at scope end whatever
// happens in between.
void SharedCounters::Track(const std::string &path) {
    paths_.push_back(path);
    Remove(path);
}

// The path is tracked before the write, so a failed set still leaves nothing behind at scope end.
bool SharedCounters::SetData(const std::string &path, DWORD type, const std::string &data) {
    Track(path);
    bool set = SetRegData(HKEY_LOCAL_MACHINE, kSharedDlls, path, type, data);
    if (!set) ADD_FAILURE() << "cannot set the counter of " << path << ": error " << GetLastError();
    return set;
}

// The type decides the form: REG_SZ text is cut at the first zero, and a 4-byte REG_DWORD or
// REG_BINARY is read as a number; any other size gives "type N", e.g. a 3-byte REG_BINARY gives
// "type 3".
std::string SharedCounters::Describe(const std::string &path) {
    DWORD type = REG_NONE;
    std::string data = RegData(HKEY_LOCAL_MACHINE, kSharedDlls, path, &type);
    uint32_t number = 0;
    if (data.size() == sizeof number) memcpy(&number, data.data(), sizeof number);
    if (type == REG_NONE) return "absent";
    if (type == REG_SZ) return "sz:" + std::string(data.c_str());  // up to the closing zero
    if (type == REG_DWORD && data.size() == 4) return "dword:" + std::to_string(number);
    if (type == REG_BINARY && data.size() == 4) return "binary:" + std::to_string(number);
    return "type " + std::to_string(type);
}

// Only a 4-byte REG_DWORD counts; a text or binary counter, or an absent one, gives -1.
long SharedCounters::Count(const std::string &path) {
    DWORD type = REG_NONE;
    std::string data = RegData(HKEY_LOCAL_MACHINE, kSharedDlls, path, &type);
    if (type != REG_DWORD || data.size() != 4) return -1;
    return static_cast<long>(*reinterpret_cast<const DWORD *>(data.data()));
}

// Removing a value that does not exist is not treated as an error, so Track and the destructor can
// call this without checking first.
void SharedCounters::Remove(const std::string &path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_SET_VALUE, &key)) return;  // no counters at all
    RegDeleteValueA(key, path.c_str());
    RegCloseKey(key);
}

}  // namespace e2e
