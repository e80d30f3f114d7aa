// Registry and INI restoration against Wine's real registry and profile functions.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "engine/registry.h"
#include "engine/replace.h"
#include "helper_process.h"
#include "engine_sandbox.h"
#include "log/model.h"
#include "base/text.h"

namespace {
const char kBase[] = "Software\\kutest-registry";
const std::string kFolder = "C:\\kutest-registry";

using sandbox::DeleteKeyTree;

// Opens or creates a key one component at a time: Wine refuses a single key path of 256
// characters or more in its ANSI calls.
bool WalkKey(const std::string &key, bool create) {
    HKEY current = HKEY_CURRENT_USER;
    size_t start = 0;
    bool ok = true;
    while (ok && start <= key.size()) {
        size_t end = key.find('\\', start);
        if (end == std::string::npos) end = key.size();
        std::string part = key.substr(start, end - start);
        HKEY next;
        ok = (create ? RegCreateKeyExA(current, part.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &next, nullptr)
                     : RegOpenKeyExA(current, part.c_str(), 0, KEY_READ, &next)) == ERROR_SUCCESS;
        if (current != HKEY_CURRENT_USER) RegCloseKey(current);
        current = ok ? next : HKEY_CURRENT_USER;
        start = end + 1;
    }
    if (current != HKEY_CURRENT_USER) RegCloseKey(current);
    return ok;
}

bool KeyExists(const std::string &key) { return WalkKey(key, false); }

void SetString(const std::string &key, const char *name, const char *value) {
    HKEY created;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr), ERROR_SUCCESS) << key;
    if (name) RegSetValueExA(created, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value), static_cast<DWORD>(strlen(value) + 1));
    RegCloseKey(created);
}

// The type and bytes of a value; type 0xbdbdbdbd when it cannot be read.
std::pair<DWORD, std::string> ReadValue(const std::string &key, const char *name) {
    HKEY opened;
    DWORD type = 0xbdbdbdbd;
    char data[4096];
    DWORD size = sizeof data;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return {type, ""};
    LONG result = RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE *>(data), &size);
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS) return {0xbdbdbdbd, ""};
    return {type, std::string(data, size)};
}

class RegistryWin : public ::testing::Test {
  protected:
    void SetUp() override {
        DeleteKeyTree(HKEY_CURRENT_USER, kBase);
        sandbox::RemoveTree(kFolder);
        SetString(kBase, nullptr, nullptr);
    }
    void TearDown() override {
        DeleteKeyTree(HKEY_CURRENT_USER, kBase);
        sandbox::RemoveTree(kFolder);
    }
};

RegEditItem MakeEdit(const std::string &key, const char *name, int32_t root, int32_t type, const std::string &old,
                     const std::string &rollback = std::string("\0\0", 2)) {
    RegEditItem item{};
    CopyText(item.key, key);
    CopyText(item.valueName, name);
    memcpy(item.oldValue, old.data(), old.size());
    memcpy(item.rollbackValue, rollback.data(), rollback.size());
    item.root = root;
    item.type = type;
    return item;
}
}  // namespace

TEST_F(RegistryWin, EachTypeReadBackWithItsTypeAndBytes) {
    using namespace std::string_literals;
    struct Case {
        int32_t type;
        std::string text;
        DWORD registryType;
        std::string data;
    } cases[] = {
        {TYPE_SZ, "plain\0\0"s, REG_SZ, "plain\0"s},
        {TYPE_EXPAND_SZ, "%TEMP%\\x\0\0"s, REG_EXPAND_SZ, "%TEMP%\\x\0"s},
        {TYPE_MULTI_SZ, "ONE\0TWO\0\0"s, REG_MULTI_SZ, "ONE\0TWO\0\0"s},
        {TYPE_DWORD, "-5\0\0"s, REG_DWORD, "\xFB\xFF\xFF\xFF"s},
        {TYPE_BINARY, "0a,1b,FF\0\0"s, REG_BINARY, "\x0A\x1B\xFF"s},
        {TYPE_BINARY, "\0\0"s, REG_BINARY, ""s},
    };
    for (const Case &c : cases) {
        SetString(kBase, "V", "installed");
        RegEditItem item = MakeEdit(kBase, "V", ROOT_CURRENT_USER, c.type, c.text);
        RestoreRegistryValue(&item, false);
        auto [type, data] = ReadValue(kBase, "V");
        EXPECT_EQ(type, c.registryType) << "type code " << c.type;
        EXPECT_EQ(data, c.data) << "type code " << c.type << ", size " << data.size();
    }
    // The rollback value is the one written in rollback mode; the default value has an empty name.
    RegEditItem item = MakeEdit(kBase, "", ROOT_CURRENT_USER, TYPE_SZ, "old\0\0"s, "previous\0\0"s);
    RestoreRegistryValue(&item, true);
    EXPECT_EQ(ReadValue(kBase, "").second, "previous\0"s);
}

TEST_F(RegistryWin, UnknownCodesAndMissingKeysWriteNothing) {
    using namespace std::string_literals;
    struct Case {
        const char *context;
        std::string key;
        int32_t root, type;
    } cases[] = {
        {"root -1", kBase, -1, TYPE_SZ},
        {"root 5", kBase, ROOT_CODE_COUNT, TYPE_SZ},
        {"type -1", kBase, ROOT_CURRENT_USER, -1},
        {"type 5", kBase, ROOT_CURRENT_USER, TYPE_CODE_COUNT},
        {"missing key", std::string(kBase) + "\\Missing", ROOT_CURRENT_USER, TYPE_SZ},
    };
    for (const Case &c : cases) {
        SetString(kBase, "V", "installed");
        RegEditItem item = MakeEdit(c.key, "V", c.root, c.type, "restored\0\0"s);
        RestoreRegistryValue(&item, false);
        EXPECT_EQ(ReadValue(kBase, "V").second, "installed\0"s) << c.context;
        EXPECT_FALSE(KeyExists(std::string(kBase) + "\\Missing")) << c.context << ": key created";

        RegKeyItem keyItem{};
        CopyText(keyItem.key, std::string(kBase));
        CopyText(keyItem.valueName, "V");
        keyItem.root = c.root;
        if (c.root == ROOT_CURRENT_USER) continue;
        RemoveRegistryKey(&keyItem);
        EXPECT_EQ(ReadValue(kBase, "V").second, "installed\0"s) << c.context << ": removed under an unknown root";
        DeleteRegistryTree(kBase, c.root);
        EXPECT_TRUE(KeyExists(kBase)) << c.context << ": tree deleted under an unknown root";
    }
}

TEST_F(RegistryWin, KeyCascadeStopsBelowAKeyWithValues) {
    std::string alpha = std::string(kBase) + "\\Alpha";
    SetString(alpha, "Keep", "1");
    SetString(alpha + "\\Beta\\Gamma", "V", "x");
    RegKeyItem item{};
    CopyText(item.key, alpha + "\\Beta\\Gamma");
    CopyText(item.valueName, "V");
    item.root = ROOT_CURRENT_USER;
    RemoveRegistryKey(&item);
    EXPECT_FALSE(KeyExists(alpha + "\\Beta"));
    EXPECT_TRUE(KeyExists(alpha));
    EXPECT_EQ(ReadValue(alpha, "Keep").second, std::string("1\0", 2));
    EXPECT_STREQ(item.key, alpha.c_str()) << "the key is cut back to the first key left";
}

TEST_F(RegistryWin, KeyCascadeLeavesOthersAlone) {
    using namespace std::string_literals;
    // A missing key does nothing, not even to its empty parent.
    std::string empty = std::string(kBase) + "\\Empty";
    SetString(empty, nullptr, nullptr);
    RegKeyItem item{};
    CopyText(item.key, empty + "\\Missing");
    item.root = ROOT_CURRENT_USER;
    RemoveRegistryKey(&item);
    EXPECT_TRUE(KeyExists(empty));

    // An empty value name deletes the default value; a sibling subkey keeps the key.
    std::string key = std::string(kBase) + "\\Default";
    SetString(key, "", "x");
    SetString(key + "\\Child", nullptr, nullptr);
    CopyText(item.key, key);
    CopyText(item.valueName, "");
    RemoveRegistryKey(&item);
    EXPECT_EQ(ReadValue(key, "").first, 0xbdbdbdbdu) << "default value left";
    EXPECT_TRUE(KeyExists(key + "\\Child"));
}

TEST_F(RegistryWin, LongValueNameKeepsItsKey) {
    // A value whose name does not fit the 256-character enumeration buffer still counts.
    std::string key = std::string(kBase) + "\\Long";
    SetString(key, "V", "x");
    HKEY opened;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, &opened), ERROR_SUCCESS);
    std::wstring name(300, L'n');
    ASSERT_EQ(RegSetValueExW(opened, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(L"x"), 4), ERROR_SUCCESS);
    RegCloseKey(opened);
    RegKeyItem item{};
    CopyText(item.key, key);
    CopyText(item.valueName, "V");
    item.root = ROOT_CURRENT_USER;
    RemoveRegistryKey(&item);
    EXPECT_TRUE(KeyExists(key)) << "a key holding a long-named value was deleted";
    EXPECT_EQ(ReadValue(key, "V").first, 0xbdbdbdbdu) << "the record's value left";
}

TEST_F(RegistryWin, TreeDeletedDepthFirst) {
    std::string tree = std::string(kBase) + "\\Tree";
    SetString(tree + "\\A\\B\\C", "v", "1");
    SetString(tree + "\\A\\B2", "v", "1");
    SetString(tree + "\\D", nullptr, nullptr);
    SetString(tree, "top", "1");
    DeleteRegistryTree(tree.c_str(), ROOT_CURRENT_USER);
    EXPECT_FALSE(KeyExists(tree));
    EXPECT_TRUE(KeyExists(kBase));
    DeleteRegistryTree((tree + "\\Missing").c_str(), ROOT_CURRENT_USER);  // only the final deletion is tried
    EXPECT_TRUE(KeyExists(kBase));
}

TEST_F(RegistryWin, TreeKeysBeyondTheBufferAreSkipped) {
    std::string tree = std::string(kBase) + "\\Tree";
    std::string longKey = tree + "\\" + std::string(200, 'k') + "\\" + std::string(200, 'l');
    ASSERT_TRUE(WalkKey(longKey + "\\leaf", true));
    SetString(tree + "\\short\\leaf", nullptr, nullptr);
    DeleteRegistryTree(tree.c_str(), ROOT_CURRENT_USER);
    EXPECT_FALSE(KeyExists(tree + "\\short")) << "the rest of the tree goes on";
    EXPECT_TRUE(KeyExists(longKey)) << "a key path beyond the buffer is left";
}

TEST_F(RegistryWin, IniEntriesWrittenBackOrDeleted) {
    ASSERT_TRUE(CreateDirectoryA(kFolder.c_str(), nullptr));
    std::string ini = kFolder + "\\app.ini";
    ASSERT_TRUE(sandbox::WriteFile(ini, "[Paths]\r\nHome=C:\\New\r\nExtra=1\r\n"));
    IniEditItem item{};
    CopyText(item.file, ini);
    CopyText(item.section, "Paths");
    CopyText(item.key, "Home");
    CopyText(item.oldValue, "C:\\Old");
    EXPECT_EQ(RestoreIniEntry(&item, false), INI_RESTORED);
    char value[64];
    GetPrivateProfileStringA("Paths", "Home", "<none>", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "C:\\Old");

    CopyText(item.key, "Extra");  // an empty rollback value deletes the entry
    EXPECT_EQ(RestoreIniEntry(&item, true), INI_RESTORED);
    GetPrivateProfileStringA("Paths", "Extra", "<none>", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "<none>");

    IniFileItem file{};
    CopyText(file.path, ini);
    SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_READONLY);
    RemoveIniFile(&file);
    EXPECT_FALSE(sandbox::Exists(ini));
    EXPECT_EQ(RestoreIniEntry(&item, false), INI_FILE_GONE);
    EXPECT_FALSE(sandbox::Exists(ini)) << "a removed INI file was created again";
}

// Every root code reaches its own root: the restore, the key cascade and the tree deletion act
// under that root and leave the same key path under every other root alone.
TEST(RegistryRoots, EachRootCodeActsUnderItsRoot) {
    using namespace std::string_literals;
    struct Case {
        int32_t code;
        HKEY root;
        std::string base;  // a key of the test's own, where it may write under that root
    } cases[] = {
        {ROOT_CLASSES_ROOT, HKEY_CLASSES_ROOT, "kutest-roots"},
        {ROOT_CURRENT_USER, HKEY_CURRENT_USER, "Software\\kutest-roots"},
        {ROOT_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, "Software\\kutest-roots"},
        {ROOT_USERS, HKEY_USERS, ".DEFAULT\\Software\\kutest-roots"},
        {ROOT_CURRENT_CONFIG, HKEY_CURRENT_CONFIG, "Software\\kutest-roots"},
    };
    auto set = [](HKEY root, const std::string &key, const char *name, const char *value) {
        HKEY created;
        if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr)) return false;
        bool ok = !name || RegSetValueExA(created, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value),
                                          static_cast<DWORD>(strlen(value) + 1)) == ERROR_SUCCESS;
        RegCloseKey(created);
        return ok;
    };
    auto text = [](HKEY root, const std::string &key, const char *name) {
        char data[64] = "<none>";
        DWORD size = sizeof data;
        if (RegGetValueA(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size)) return std::string("<none>");
        return std::string(data);
    };
    auto exists = [](HKEY root, const std::string &key) {
        HKEY opened;
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened)) return false;
        RegCloseKey(opened);
        return true;
    };
    auto clean = [&] {  // each test key under each root: the keys are the test's own and nothing above them
        for (const Case &c : cases)
            for (const Case &o : cases) DeleteKeyTree(o.root, c.base);
    };
    for (const Case &c : cases) {
        clean();
        // The same paths under every root that takes them, each marked with its own root's code.
        bool marked[ROOT_CODE_COUNT] = {};
        for (const Case &o : cases)
            marked[o.code] = set(o.root, c.base + "\\Edit", "V", std::to_string(o.code).c_str()) &&
                             set(o.root, c.base + "\\Made\\Deeper", "V", "made") &&
                             set(o.root, c.base + "\\Tree\\Sub", "V", "tree");
        ASSERT_TRUE(marked[c.code]) << "the test cannot write under root code " << c.code;
        RegEditItem edit = MakeEdit(c.base + "\\Edit", "V", c.code, TYPE_SZ, "restored\0\0"s);
        RestoreRegistryValue(&edit, false);
        RegKeyItem made{};
        CopyText(made.key, c.base + "\\Made\\Deeper");
        CopyText(made.valueName, "V");
        made.root = c.code;
        RemoveRegistryKey(&made);
        DeleteRegistryTree((c.base + "\\Tree").c_str(), c.code);

        for (const Case &o : cases) {
            if (!marked[o.code]) continue;
            bool own = o.code == c.code;
            EXPECT_EQ(text(o.root, c.base + "\\Edit", "V"), own ? "restored" : std::to_string(o.code))
                << "root code " << c.code << ", seen under root " << o.code;
            EXPECT_EQ(exists(o.root, c.base + "\\Made"), !own) << "root code " << c.code << ", seen under root " << o.code;
            EXPECT_EQ(exists(o.root, c.base + "\\Tree"), !own) << "root code " << c.code << ", seen under root " << o.code;
        }
        EXPECT_TRUE(exists(c.root, c.base)) << "root code " << c.code << ": the cascade went above the made keys";
    }
    clean();
}

namespace {
// Writing calls that fail the way a full drive makes the system's rewrite fail: the file is cut
// short and the call reports failure; or the call reports success and nothing reached the file.
BOOL WINAPI CutShort(LPCSTR, LPCSTR, LPCSTR, LPCSTR file) {
    HANDLE handle = CreateFileA(file, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return FALSE;
    SetFilePointer(handle, 12, nullptr, FILE_BEGIN);
    SetEndOfFile(handle);
    CloseHandle(handle);
    SetLastError(ERROR_DISK_FULL);
    return FALSE;
}
BOOL WINAPI WritesNothing(LPCSTR, LPCSTR, LPCSTR, LPCSTR) { return TRUE; }

// The replacement names left in a folder.
int CopiesLeft(const std::string &folder) { return sandbox::CountMatches(folder + "\\~QXU*.TMP"); }
}  // namespace

// The system rewrites a whole INI file for one entry: a rewrite that fails must not cost the
// entries and sections the log never named. The file stays byte for byte as it was, the record is
// left undone and no copy is left behind.
TEST_F(RegistryWin, IniRewriteThatFailsLeavesTheFileAsItWas) {
    ASSERT_TRUE(CreateDirectoryA(kFolder.c_str(), nullptr));
    const std::string ini = kFolder + "\\app.ini";
    const std::string before = "[Paths]\r\nHome=C:\\New\r\n[Other]\r\nKept=yes\r\nMore=never named by the log\r\n";
    IniEditItem item{};
    CopyText(item.file, ini);
    CopyText(item.section, "Paths");
    CopyText(item.key, "Home");
    CopyText(item.oldValue, "C:\\A much longer old value than the present one");
    // (A read-only file would do as well on Windows; under Wine run as root it can be written.)
    const struct Case {
        const char *context;
        IniWriter write;
        const char *hold;  // how another program holds the file meanwhile, or null
    } cases[] = {
        {"a file another program reads and lets nobody write", WritePrivateProfileStringA, " share-read"},
        {"a file another program holds", WritePrivateProfileStringA, ""},
        {"a write cut short", CutShort, nullptr},
        {"a write that never reached the file", WritesNothing, nullptr},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(sandbox::WriteFile(ini, before)) << c.context;
        helpers::HelperProcess holder;
        if (c.hold) {
            ASSERT_TRUE(holder.Start("hold_file.exe", ini + c.hold)) << c.context;
        }
        EXPECT_EQ(RestoreIniEntryWith(&item, false, c.write), INI_LEFT_UNDONE) << c.context;
        holder.End();
        EXPECT_EQ(sandbox::ReadFile(ini), before) << c.context;
        EXPECT_EQ(CopiesLeft(kFolder), 0) << c.context << ": copy left";
    }

    // The same entry where the file may be written: done, and nothing else of the file changed.
    ASSERT_TRUE(sandbox::WriteFile(ini, before));
    EXPECT_EQ(RestoreIniEntry(&item, false), INI_RESTORED);
    char value[128];
    GetPrivateProfileStringA("Paths", "Home", "<none>", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, item.oldValue);
    GetPrivateProfileStringA("Other", "More", "<none>", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "never named by the log");
    EXPECT_EQ(CopiesLeft(kFolder), 0);
}

// An entry reads back without its outer blanks and quotes: such a value is written back all the
// same, not taken for a failed write.
TEST_F(RegistryWin, IniValuesReadBackWithoutQuotes) {
    ASSERT_TRUE(CreateDirectoryA(kFolder.c_str(), nullptr));
    const std::string ini = kFolder + "\\quotes.ini";
    for (const char *old : {"\"C:\\Program Files\\App\"", "'single'", "  padded  ", "\"", "a \"b\" c"}) {
        ASSERT_TRUE(sandbox::WriteFile(ini, "[S]\r\nK=new\r\n"));
        IniEditItem item{};
        CopyText(item.file, ini);
        CopyText(item.section, "S");
        CopyText(item.key, "K");
        CopyText(item.oldValue, old);
        EXPECT_EQ(RestoreIniEntry(&item, false), INI_RESTORED) << old << " in: " << sandbox::ReadFile(ini);
    }
    EXPECT_EQ(CopiesLeft(kFolder), 0);
}
