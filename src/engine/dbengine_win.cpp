#include "engine/dbengine.h"

#include <windows.h>

#include <cstring>

#include "base/messages.h"
#include "base/runstate.h"
#include "base/sizes.h"
#include "base/text.h"
#include "engine/registry.h"
#include "engine/gate.h"
#include "engine/report.h"

namespace {
constexpr char kEngineKey[] = "Software\\Borland\\Database Engine";
constexpr char kLibraryKey[] = "Software\\Borland\\BLW32";
constexpr char kParentKey[] = "Software\\Borland";
constexpr char kUseCount[] = "UseCount";
constexpr char kServerClass[] = "IB_Server";
constexpr int32_t kLocalMachine = 2;  // root code of HKEY_LOCAL_MACHINE

// Asks the user to stop the database server for as long as its window exists. Returns false when
// the user chose Abort.
bool ServerStoppedOrIgnored() {
    while (FindWindowA(kServerClass, nullptr)) {
        // A silent run asks nobody: it leaves the engine as Abort does, and the log stays for a
        // later run.
        if (runState.silent) {
            ReportItem(REPORT_KEPT, "remove database engine", kEngineKey, "its server is running");
            return false;
        }
        char text[LONG_TEXT_SIZE];
        char caption[TEXT_SIZE];
        LoadMessageText(runState.instance, MSG_DATABASE_SERVER_RUNNING, text, sizeof text);
        LoadMessageText(runState.instance, MSG_UNINSTALL, caption, sizeof caption);
        int answer = MessageBoxA(runState.mainWindow, text, caption, MB_ABORTRETRYIGNORE);
        if (answer == IDIGNORE) return true;
        // Abort, or a box that could not be shown: nothing of the engine may go while it runs.
        if (answer != IDRETRY) return false;
    }
    return true;
}

// Whether key still holds something at position 0. A name that does not fit the buffer
// (ERROR_MORE_DATA) is there all the same; only "no more items" means empty.
bool HoldsValue(HKEY key) {
    char name[TEXT_SIZE];
    DWORD length = sizeof name;
    return RegEnumValueA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_NO_MORE_ITEMS;
}

bool HoldsSubkey(HKEY key) {
    char name[TEXT_SIZE];
    DWORD length = sizeof name;
    return RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_NO_MORE_ITEMS;
}

// Deletes "Software\Borland" when the engine's removal left it empty; another product's keys or
// values keep it.
void RemoveEmptyParent() {
    HKEY parent;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kParentKey, 0, REGISTRY_ACCESS, &parent) != ERROR_SUCCESS) return;
    bool empty = !HoldsValue(parent) && !HoldsSubkey(parent);
    RegCloseKey(parent);
    if (empty) GateDeleteRegistryKey(ROOT_LOCAL_MACHINE, kParentKey);
}

// Writes count back as decimal text.
void WriteUseCount(HKEY key, int32_t count) {
    char text[16];
    FormatText(text, sizeof text, "%d", count);
    GateSetRegistryValue(key, ROOT_LOCAL_MACHINE, kEngineKey, kUseCount, REG_SZ, reinterpret_cast<const BYTE *>(text),
                         static_cast<DWORD>(strlen(text) + 1));
}
}  // namespace

int RemoveDatabaseEngine(bool (*mayLower)()) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEngineKey, 0, REGISTRY_ACCESS, &key) != ERROR_SUCCESS)
        return 0;  // the engine is not registered: nothing to do
    unsigned char data[TEXT_SIZE];
    DWORD size = sizeof data;
    DWORD type = REG_NONE;
    int32_t count = -1;
    if (RegQueryValueExA(key, kUseCount, nullptr, &type, data, &size) == ERROR_SUCCESS)
        count = UseCountFromValue(type, data, size);
    // The engine stays for its other users.
    if (count > 1 && (!mayLower || mayLower())) WriteUseCount(key, count - 1);
    RegCloseKey(key);
    if (count != 1) return 0;  // other users, or no count we can read: the engine stays
    if (!ServerStoppedOrIgnored()) return 1;
    DeleteRegistryTree(kEngineKey, kLocalMachine);
    DeleteRegistryTree(kLibraryKey, kLocalMachine);
    RemoveEmptyParent();
    return 0;
}
