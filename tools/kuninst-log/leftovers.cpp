// kuninst-log leftovers: what of the items an install log names is still on this machine, read
// from the item model just built; asks the disk, the INI files, the registry and the service
// manager, and changes nothing.
#include "leftovers.h"

#include <cstring>

#include "base/paths.h"
#include "base/platform.h"
#include "base/sizes.h"
#include "base/text.h"
#include "engine/guard.h"
#include "engine/regdata.h"
#include "engine/shared.h"
#include "log/dump.h"
#include "log/model.h"
#include "preview.h"
#include "report.h"
#include "ui/pages.h"
#include "uninstall/decisions.h"
#include "watch.h"

namespace {

struct Leftovers {
    const char *logPath;
    bool rollback;
    InstallIndex threshold;
    DriverRules rules;
    int count;
    std::vector<std::string> listed;  // the files and backup copies already listed
};
Leftovers left;

void Add(const char *kind, const char *what, const std::string &item, const std::string &why) {
    AddItemEntry(kind, -1, what, item, why);
}

// One line per item still there: its kind and what it is.
void Left(const char *kind, const std::string &item, const char *why = nullptr) {
    Add("left", kind, item, why ? why : "");
    left.count++;
}

// An item the uninstall keeps on purpose: listed apart, and no leftover.
void Kept(const char *kind, const std::string &item, const std::string &why) {
    Add("kept", (std::string("kept on purpose: ") + kind).c_str(), item, why);
}

// Whether path was listed already (a backup copy that is also installed as a file, or the backup
// of two records); notes it as listed.
bool ListedBefore(const char *path) {
    for (const std::string &each : left.listed)
        if (EqualsNoCase(each, path)) return true;
    left.listed.push_back(path);
    return false;
}

bool Current(InstallIndex index) { return IsCurrent(index, left.threshold); }

// Why the uninstall keeps a file that is still there on purpose; empty when it is a leftover:
// a system file not chosen, a file installed over an earlier one (a private file with a backup),
// a file others still count, a file in a place all programs share.
std::string WhyKept(const FileItem &item, bool systemFile) {
    if (!IsRemovedInPhase(item, left.rules, systemFile))
        return systemFile ? "system files go only when selected" : "installed over an earlier file";
    int32_t count = SharedCountOfFile(item.path);
    if (count > 0) return "other programs still count it: shared counter " + std::to_string(count);
    if (GuardOfFile(item.path)) return "in a place all programs share";
    return std::string();
}

void FilesLeft(const ItemList<FileItem> &list, bool systemFile) {
    for (int32_t i = 0; i < list.count; i++) {
        const FileItem &item = *list.items[i];
        if (!Current(item.copyIndex)) continue;
        // After a rollback a file installed over an earlier one is that earlier file again.
        bool restored = left.rollback && item.backupIndex == left.threshold && item.backupPath[0];
        if (!restored && FileExists(item.path) && !ListedBefore(item.path)) {
            std::string why = WhyKept(item, systemFile);
            if (why.empty()) Left("file", item.path);
            else Kept(systemFile ? "system file" : "file", item.path, why);
        }
    }
}

// Backup copies after the files, each once: a backup the log also installs as a file is listed as
// that file.
void BackupsLeft(const ItemList<FileItem> &list) {
    for (int32_t i = 0; i < list.count; i++) {
        const FileItem &item = *list.items[i];
        if (!Current(item.copyIndex) || !item.backupPath[0] || !FileExists(item.backupPath)) continue;
        if (!ListedBefore(item.backupPath)) Left("backup copy", item.backupPath);
    }
}

void EditedFileBackupsLeft() {
    for (int32_t i = 0; i < EditedFileList.count; i++) {
        const EditedFileItem &item = *EditedFileList.items[i];
        if (Current(item.index) && FileExists(item.backupPath) && !ListedBefore(item.backupPath))
            Left("backup copy", item.backupPath);
    }
}

// Whether a folder holds anything but the log: the folder of a log kept after the uninstall is no
// leftover of the product.
bool HoldsMoreThanLog(const char *folder) {
    std::string pattern = std::string(folder) + "*";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool more = false;
    do {
        const char *name = found.cFileName;
        more = strcmp(name, ".") != 0 && strcmp(name, "..") != 0 && !EqualsNoCase(name, FileNamePart(left.logPath));
    } while (!more && FindNextFileA(search, &found));
    FindClose(search);
    return more;
}

bool IsLogFolder(const char *folder) {
    const char *name = FileNamePart(left.logPath);
    size_t length = static_cast<size_t>(name - left.logPath);
    return EqualsNoCase(folder, std::string_view(left.logPath, length));
}

// Whether a record of the log names a file or folder in folder: the folder of a log copy kept
// elsewhere holds none of them, and is no folder of the product.
bool HoldsProductItems(const char *folder) {
    for (const ItemList<FileItem> *list : {&PrivateFileList, &SystemFileList})
        for (int32_t i = 0; i < list->count; i++)
            if (StartsWithNoCase(list->items[i]->path, folder)) return true;
    for (int32_t i = 0; i < DirectoryList.count; i++) {
        const DirectoryItem &item = *DirectoryList.items[i];
        if (item.index != OWN_DIRECTORY_INDEX && StartsWithNoCase(item.path, folder)) return true;
    }
    return false;
}

void DirectoriesLeft() {
    for (int32_t i = 0; i < DirectoryList.count; i++) {
        const DirectoryItem &item = *DirectoryList.items[i];
        if (!Current(item.index) || !FileExists(item.path)) continue;
        if (IsLogFolder(item.path) && !HoldsMoreThanLog(item.path)) continue;
        if (item.index == OWN_DIRECTORY_INDEX && !HoldsProductItems(item.path)) continue;
        Left("directory", item.path);
    }
}

void IniFilesLeft() {
    for (int32_t i = 0; i < IniFileList.count; i++) {
        const IniFileItem &item = *IniFileList.items[i];
        if (Current(item.index) && FileExists(item.path)) Left("INI file", item.path);
    }
}

// Whether the log records the INI file at path as created (in the sections counted): the file
// itself is the leftover then, and the uninstall writes nothing back into it.
bool IsCreatedIniFile(const char *path) {
    for (int32_t i = 0; i < IniFileList.count; i++)
        if (Current(IniFileList.items[i]->index) && EqualsNoCase(IniFileList.items[i]->path, path)) return true;
    return false;
}

// An INI entry is left when it holds a value other than the one it had before (a created entry:
// any value). The log records no new value the reader keeps, so the old one is the measure.
void IniEntriesLeft() {
    for (int32_t i = 0; i < IniEditList.count; i++) {
        const IniEditItem &item = *IniEditList.items[i];
        if (!Current(item.index) || IsCreatedIniFile(item.file)) continue;
        const char *before = left.rollback ? item.rollbackValue : item.oldValue;
        char present[INI_VALUE_SIZE];
        GetPrivateProfileStringA(item.section, item.key, "", present, sizeof present, item.file);
        if (!present[0] || strcmp(present, before) == 0) continue;
        std::string text = std::string(item.file) + " [" + item.section + "] " + item.key + "=" + present;
        Left("INI entry", text, before[0] ? "not its old value" : "created");
    }
}

// Opens a key for reading; null when it is not there.
HKEY OpenForQuery(int32_t root, const char *key) {
    HKEY rootKey = RootKeyOf(root);
    HKEY opened = nullptr;
    if (!rootKey || RegOpenKeyExA(rootKey, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return nullptr;
    return opened;
}

bool KeyExists(int32_t root, const char *key) {
    HKEY opened = OpenForQuery(root, key);
    if (opened) RegCloseKey(opened);
    return opened != nullptr;
}

// The present data of a value; false when it is not there or does not fit.
bool QueryValue(int32_t root, const char *key, const char *name, std::string &data) {
    HKEY opened = OpenForQuery(root, key);
    if (!opened) return false;
    static char buffer[OLD_VALUE_SIZE];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    bool found = RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size) == ERROR_SUCCESS;
    RegCloseKey(opened);
    if (found) data.assign(buffer, size);
    return found;
}

void RegistryKeysLeft() {
    for (int32_t i = 0; i < RegKeyList.count; i++) {
        const RegKeyItem &item = *RegKeyList.items[i];
        if (!Current(item.index)) continue;
        std::string data;
        if (item.valueName[0] && QueryValue(item.root, item.key, item.valueName, data))
            Left("registry value", RegistryItemText(item.root, item.key, item.valueName), "created");
        else if (!item.valueName[0] && KeyExists(item.root, item.key))
            Left("registry key", RegistryItemText(item.root, item.key, nullptr), "created");
    }
}

// A changed value is left when its data is not what writing back its old value would give.
void RegistryValuesLeft() {
    for (int32_t i = 0; i < RegEditList.count; i++) {
        const RegEditItem &item = *RegEditList.items[i];
        if (!Current(item.index)) continue;
        std::string present;
        if (!QueryValue(item.root, item.key, item.valueName, present)) continue;
        static char old[OLD_VALUE_SIZE];
        memcpy(old, left.rollback ? item.rollbackValue : item.oldValue, sizeof old);
        uint32_t size = 0;
        if (MakeRegistryData(item.type, old, sizeof old, &size) && present == std::string(old, size)) continue;
        Left("registry value", RegistryItemText(item.root, item.key, item.valueName), "not its old data");
    }
}

void RegistryTreesLeft() {
    for (int32_t i = 0; i < RegTreeList.count; i++) {
        const RegTreeItem &item = *RegTreeList.items[i];
        if (Current(item.index) && KeyExists(item.root, item.key))
            Left("registry tree", RegistryItemText(item.root, item.key, nullptr));
    }
}

void ServicesLeft() {
    for (int32_t i = 0; i < ServiceList.count; i++) {
        const ServiceItem &item = *ServiceList.items[i];
        if (Current(item.index) && ServiceExists(item.name)) Left("service", item.name);
    }
}

void IconsLeft() {
    for (int32_t i = 0; i < IconList.count; i++) {
        const IconItem &item = *IconList.items[i];
        if (Current(item.index) && IconExists(item)) Left("icon", std::string(item.group) + "\\" + item.name);
    }
}

}  // namespace

int ListLeftovers(const char *logPath, bool rollback) {
    left = Leftovers{logPath, rollback, rollback ? readerResults.sectionCount : InstallIndex(1),
                     RulesOf(METHOD_AUTOMATIC, rollback ? 1 : 0, readerResults.sectionCount), 0, {}};
    ServicesLeft();
    IniFilesLeft();
    IniEntriesLeft();
    FilesLeft(PrivateFileList, false);
    FilesLeft(SystemFileList, true);
    BackupsLeft(PrivateFileList);
    BackupsLeft(SystemFileList);
    EditedFileBackupsLeft();
    DirectoriesLeft();
    RegistryValuesLeft();
    RegistryKeysLeft();
    RegistryTreesLeft();
    IconsLeft();
    if (left.count == 0) {
        ReportEntry nothing;
        nothing.kind = "heading";
        nothing.text = "nothing left";
        report.entries.push_back(nothing);
    }
    return left.count ? 1 : 0;
}
