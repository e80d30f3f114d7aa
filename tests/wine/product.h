// A small product installed the way an installer does it: every change is made on the machine and
// recorded in the install log at the same time, in the log's own format, so that an end-to-end test
// can run the uninstaller on it and then look at the machine.
//
//   Sandbox box;
//   ProductInstall product(box.Path("APP\\INSTALL.LOG"), "Korvel App Installation");
//   product.MakeDir(box.Path("APP"));            // "Made Dir: "
//   product.CopyFile(box.Path("APP\\A.EXE"), "bytes");              // "File Copy: "
//   product.NewIni(box.Path("APP\\A.INI"), "Options", "Colour", "Blue");          // "INI New: " ...
//   product.ChangeIni(path, "Shared", "Owner", "App", "Nobody");    // "INI File: " ... "INI Old: "
//   product.NewRegValue(HKEY_CURRENT_USER, "Software\\KorvelTest\\App", "Version", "1.0");
//   product.ChangeRegValue(HKEY_CURRENT_USER, key, "Owner", "App", "Nobody");  // with "RegDB Old: "
//   product.Save();                              // writes INSTALL.LOG (CR LF lines)
//   ... run KUNINST.EXE on product.LogPath() ...
//   RegText(HKEY_CURRENT_USER, key, "Owner"), IniText(path, "Shared", "Owner"), PathExists(path)
//
// The first line is an ANSI section line ("***  " and a date); Section() opens another one. Registry
// keys are for the test to remove (RemoveRegTree); files live in the sandbox.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver.h"

namespace e2e {

class ProductInstall {
public:
    ProductInstall(const std::string &logPath, const std::string &title);
    const std::string &LogPath() const { return logPath_; }

    void Section(const std::string &title);        // a later installation or upgrade
    void Line(const std::string &text);            // any record line as it stands
    bool MakeDir(const std::string &path);
    bool CopyFile(const std::string &path, const std::string &bytes, const std::string &backupPath = "");
    bool NewIni(const std::string &path, const std::string &section, const std::string &key,
                const std::string &value);
    bool ChangeIni(const std::string &path, const std::string &section, const std::string &key,
                   const std::string &value, const std::string &oldValue);
    bool NewRegValue(HKEY root, const std::string &key, const std::string &name, const std::string &value);
    bool ChangeRegValue(HKEY root, const std::string &key, const std::string &name, const std::string &value,
                        const std::string &oldValue);
    // A folder with one file in it, recorded as a tree the uninstall removes whole ("File Tree: ").
    bool FileTree(const std::string &directory, const std::string &fileName);
    // A value of any type the installation changed; oldLines are the "RegDB Old: " texts.
    bool ChangeRegData(HKEY root, const std::string &key, const std::string &name, DWORD type,
                       const std::string &data, const std::vector<std::string> &oldLines);
    // A key with a subkey and a value in each, recorded as a tree ("RegDB Tree: ").
    bool RegTree(HKEY root, const std::string &key);
    void Execute(const std::string &command, const std::string &name);  // "Execute Path: "
    void Service(const std::string &name);                              // "Create Service: "
    void Icon(const std::string &group, const std::string &name, const std::string &command);
    bool Save() const;

private:
    std::string logPath_;
    std::string log_;
};

// A product of one test: its files in the sandbox, its log at APP\INSTALL.LOG, and a registry key of
// its own under HKEY_CURRENT_USER, removed now and at scope end. Tests derive their products from it.
struct InstalledProduct {
    const Sandbox &box;
    std::string regKey;
    ProductInstall install;

    InstalledProduct(const Sandbox &sandbox, const std::string &key, const std::string &title);
    ~InstalledProduct();
    InstalledProduct(const InstalledProduct &) = delete;
    InstalledProduct &operator=(const InstalledProduct &) = delete;
    std::string At(const std::string &relative) const { return box.Path(relative); }
};

// A run of the program under test on a product's log, started from a copy in the sandbox.
struct UninstallRun {
    static constexpr DWORD kExitMs = 30000;  // an uninstall pauses 3.5 s after each service it deletes

    Process process;
    HWND wizard = nullptr;

    bool Start(const Sandbox &box, const std::string &tail);
    // Waits for the wizard dialog with the caption; reports the windows shown instead when it never comes.
    bool WaitWizard(const char *caption);
    bool Exits(DWORD ms = kExitMs);  // ended with code 0 (done) within ms
    bool ExitsWith(DWORD expected, DWORD ms = kExitMs);  // ended with that exit code within ms
    bool Finish();                   // Finish on the finish page: the uninstall runs then
};

// The root code the log uses for a registry root (HKEY_CLASSES_ROOT 0 ... HKEY_CURRENT_CONFIG 4).
int RootCode(HKEY root);
bool SetRegText(HKEY root, const std::string &key, const std::string &name, const std::string &value);
std::string RegText(HKEY root, const std::string &key, const std::string &name, bool *present = nullptr);
// Registry data of any type; RegData gives the bytes and the type (REG_NONE when absent).
bool SetRegData(HKEY root, const std::string &key, const std::string &name, DWORD type, const std::string &data);
std::string RegData(HKEY root, const std::string &key, const std::string &name, DWORD *type);
bool RegKeyExists(HKEY root, const std::string &key);
// A key with all its subkeys, removed; true when it is gone.
inline bool RemoveRegTree(HKEY root, const std::string &key) { return sandbox::DeleteKeyTree(root, key); }
std::string IniText(const std::string &path, const std::string &section, const std::string &key);
std::string SystemDirectory();  // without a trailing backslash

// Where the self-registering fixtures record their calls, and the calls recorded there.
constexpr char kSelfRegKey[] = "Software\\kutest-selfreg";
std::string SelfRegCalls();

// SharedDLLs counters of one test: removed before they are set, read after the run, removed at
// scope end. A counter that cannot be set fails the test.
class SharedCounters {
public:
    SharedCounters() = default;
    ~SharedCounters();
    SharedCounters(const SharedCounters &) = delete;
    SharedCounters &operator=(const SharedCounters &) = delete;
    bool Set(const std::string &path, DWORD count);                         // a REG_DWORD count
    bool SetNumber(const std::string &path, DWORD type, uint32_t count);   // 4 bytes of any type
    bool SetText(const std::string &path, const std::string &text);        // a REG_SZ count
    void Track(const std::string &path);  // none now, and none left at scope end
    static long Count(const std::string &path);  // -1 when the counter is gone
    // "absent", "sz:<text>", "dword:<n>", "binary:<n>" or "type <t>".
    static std::string Describe(const std::string &path);
    static void Remove(const std::string &path);

private:
    bool SetData(const std::string &path, DWORD type, const std::string &data);
    std::vector<std::string> paths_;
};

}  // namespace e2e
