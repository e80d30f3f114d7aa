// A listing of the machine as far as a test looks at it, item by item, so that a test can take one
// before and one after a run and state the changes it expects, or compare two runs' results.
//
//   MachineScope scope;
//   scope.folders = {box.Path("APP")};                       the tree: every folder, and every file
//                                                           with its size and a digest of its bytes
//   scope.iniFiles = {box.Path("SHARED.INI")};               every section and entry
//   scope.regKeys = {{HKEY_CURRENT_USER, "Software\\KorvelTest"}};  every subkey and value
//   scope.sharedFiles = {box.Path("APP\\LIB.DLL")};          their SharedDLLs counters
//   Listing before = ListMachine(scope);
//   ... run the program ...
//   EXPECT_EQ(Changes(before, ListMachine(scope)), (std::vector<std::string>{
//       "- file C:\\...\\APP\\A.EXE: 7 bytes, digest ...", "~ ini C:\\...\\SHARED.INI [Shared] Owner: App -> Nobody"}));
//
// Each item is a name ("file PATH", "folder PATH", "ini PATH", "ini PATH [Section] key",
// "reg HKCU\\Key", "reg HKCU\\Key : value", "shared PATH") and what it holds; something the scope
// names that is not there is listed as "absent", so that its coming is a change too.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct MachineScope {
    std::vector<std::string> folders;                    // Windows paths, without a trailing backslash
    std::vector<std::string> iniFiles;
    std::vector<std::pair<HKEY, std::string>> regKeys;   // a root and a key below it
    std::vector<std::string> sharedFiles;                // value names in SharedDLLs
};

using Listing = std::map<std::string, std::string>;  // item name -> what it holds

Listing ListMachine(const MachineScope &scope);

// The differences from before to after, in the order of the names: "- name: what" for an item gone,
// "+ name: what" for a new one, "~ name: old -> new" for one that changed. Empty when the same.
std::vector<std::string> Changes(const Listing &before, const Listing &after);

}  // namespace e2e
