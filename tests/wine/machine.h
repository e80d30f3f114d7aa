// A listing of the machine as far as a test looks at it, item by item, so that a test can take one
// before and one after a run and state the changes it expects, or compare two runs' results.
//
//   MachineScope scope;
//   scope.folders = {SandboxFolder(box)};                    the tree: every folder, and every file
//                                                           with its size and a digest of its bytes
//   scope.files = {SystemDirectory() + "\\KUDRVSYS.DLL"};      a file outside them (or "absent")
//   scope.iniFiles = {box.Path("SHARED.INI")};               every section and entry (instead of its digest)
//   scope.regKeys = {{HKEY_CURRENT_USER, "Software\\KorvelTest"}};  every subkey and value
//   scope.sharedFiles = {box.Path("APP\\LIB.DLL")};          listed as absent when they have no counter
//   scope.services = {"kutest-service"};                     with their state
//   MachineWatch watch(scope);                               the listing before
//   ... run the program ...
//   EXPECT_TRUE(watch.OnlyChanged({GoneTree(FolderAt(box.Path("APP"))),
//                                  ChangedTo(IniEntryAt(shared, "Shared", "Owner"), "Nobody")}));
//
// Every listing also holds, whatever the scope, the Windows folder's SYSTEM.INI and WININIT.INI
// (entry by entry), every SharedDLLs counter and every service's configuration: a run that touches
// one of them where the test does not expect it fails with its name.
//
// Each item is a name ("file PATH", "folder PATH", "ini PATH", "ini PATH [Section]",
// "ini PATH [Section] key", "reg HKCU\\Key", "reg HKCU\\Key : value", "shared PATH", "service NAME")
// and what it holds (a key repeated in a section is "key #2" from its second line on); something the scope names that is not there is listed as "absent", so that its
// coming is a change too.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "driver.h"

namespace e2e {

struct MachineScope {
    std::vector<std::string> folders;                    // Windows paths, without a trailing backslash
    std::vector<std::string> files;                      // single files outside those folders
    std::vector<std::string> iniFiles;
    std::vector<std::pair<HKEY, std::string>> regKeys;   // a root and a key below it
    std::vector<std::string> sharedFiles;                // value names in SharedDLLs
    std::vector<std::string> services;                   // listed with their state too
};

using Listing = std::map<std::string, std::string>;  // item name -> what it holds

Listing ListMachine(const MachineScope &scope);

// The differences from before to after, in the order of the names: "- name: what" for an item gone,
// "+ name: what" for a new one, "~ name: old -> new" for one that changed. Empty when the same.
std::vector<std::string> Changes(const Listing &before, const Listing &after);

// Item names as ListMachine gives them.
std::string SandboxFolder(const Sandbox &box);  // the sandbox itself: the product's folder and its neighbours
std::string FileAt(const std::string &path);
std::string FolderAt(const std::string &path);
std::string IniAt(const std::string &path);
std::string IniEntryAt(const std::string &path, const std::string &section, const std::string &key);
std::string RegKeyAt(HKEY root, const std::string &key);
std::string RegValueAt(HKEY root, const std::string &key, const std::string &name);
std::string SharedAt(const std::string &path);
std::string ServiceAt(const std::string &name);
// What an item holds: a file with these bytes, a registry value ("REG_SZ \"text\"", "REG_DWORD 7").
std::string FileHolding(const std::string &bytes);
std::string RegTextHolding(const std::string &text);
std::string RegDwordHolding(DWORD value);

// One change a test expects a run to make.
struct ExpectedChange {
    enum Kind { GONE, GONE_TREE, NEW, NEW_TREE, CHANGED_TO };
    Kind kind;
    std::string name;
    std::string value;  // what a new or changed item holds afterwards; for NEW, empty takes anything
};
ExpectedChange Gone(const std::string &name);      // the item was there and is not any more
ExpectedChange GoneTree(const std::string &name);  // the item and everything below it (files, sections, values)
ExpectedChange New(const std::string &name, const std::string &value = "");
ExpectedChange NewTree(const std::string &name);   // the item and everything below it
ExpectedChange ChangedTo(const std::string &name, const std::string &value);

// Success when from before to after exactly the expected changes happened; otherwise a message that
// names every change nobody expected and every expected change that did not happen.
::testing::AssertionResult OnlyChanged(const Listing &before, const Listing &after,
                                       const std::vector<ExpectedChange> &expected);

// A listing taken now, to be compared with the machine later.
class MachineWatch {
public:
    explicit MachineWatch(const MachineScope &scope) : scope_(scope), before_(ListMachine(scope)) {}
    const Listing &Before() const { return before_; }
    ::testing::AssertionResult OnlyChanged(const std::vector<ExpectedChange> &expected) const {
        return e2e::OnlyChanged(before_, ListMachine(scope_), expected);
    }

private:
    MachineScope scope_;
    Listing before_;
};

}  // namespace e2e
