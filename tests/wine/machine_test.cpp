// The machine listing's check of expected changes, over small hand-made listings: each kind of
// expected change met, not met, and a change nobody expected, each named in the message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine.h"

using namespace e2e;

namespace {

// The listing before the run. Each key is a kind and a path, such as "file C:\\BOX\\APP\\A.EXE",
// and each value is that item's content text. Folders, sections and keys carry an empty text, and
// a service that is not installed is listed as "absent". HKCU\\KEEP is a neighbour key whose name
// begins like K's.
const Listing kBefore = {
    {"folder C:\\BOX", ""},
    {"folder C:\\BOX\\APP", ""},
    {"file C:\\BOX\\APP\\A.EXE", "1 bytes, digest 1"},
    {"folder C:\\BOX\\APP\\DATA", ""},
    {"file C:\\BOX\\APP\\DATA\\D.DAT", "1 bytes, digest 2"},
    {"folder C:\\BOX\\APP 2", ""},  // a neighbour whose name begins like APP's
    {"ini C:\\BOX\\S.INI", ""},
    {"ini C:\\BOX\\S.INI [Shared]", ""},
    {"ini C:\\BOX\\S.INI [Shared] Owner", "App"},
    {"ini C:\\BOX\\S.INI [Shared] Other", "user's"},
    {"reg HKCU\\K", ""},
    {"reg HKCU\\K : Owner", "REG_SZ \"App\""},
    {"reg HKCU\\K\\Sub", ""},
    {"reg HKCU\\K\\Sub : V", "REG_SZ \"1\""},
    {"reg HKCU\\KEEP", ""},
    {"service kutest", "absent"},
};

// kBefore with the items changed: nullptr removes one, a text replaces or adds it.
Listing After(const std::vector<std::pair<std::string, const char *>> &changes) {
    // This is a copy, so each case starts from the same kBefore whatever earlier cases changed.
    Listing after = kBefore;
    for (const auto &change : changes) {
        // A text overwrites an item that exists and adds one that does not. For example, {"file
        // C:\\BOX\\RAN.TXT", "2 bytes, digest 3"} adds a file that kBefore lacks.
        if (change.second) after[change.first] = change.second;
        else after.erase(change.first);
    }
    return after;
}

}  // namespace

// Each case builds an after-listing from kBefore, tells OnlyChanged what to expect, and checks
// both the verdict and the lines its message names.
TEST(MachineListing, OnlyChangedNamesEveryDifference) {
    const struct Case {
        const char *context;
        std::vector<std::pair<std::string, const char *>> changes;  // nullptr: the item is gone
        // These are the changes OnlyChanged is told to expect between kBefore and the case's
        // after-listing.
        std::vector<ExpectedChange> expected;
        std::vector<std::string> named;  // each appears in the failure message; none: success
    } cases[] = {
        {"nothing changed, nothing expected", {}, {}, {}},
        {"a folder gone with everything below it",
         {{"folder C:\\BOX\\APP\\DATA", nullptr}, {"file C:\\BOX\\APP\\DATA\\D.DAT", nullptr}},
         {GoneTree(FolderAt("C:\\BOX\\APP\\DATA"))},
         {}},
        {"a tree expected gone keeps a file",
         {{"folder C:\\BOX\\APP\\DATA", nullptr}},
         {GoneTree(FolderAt("C:\\BOX\\APP\\DATA"))},
         {"expected, did not happen: gone folder C:\\BOX\\APP\\DATA: still there, file C:\\BOX\\APP\\DATA\\D.DAT"}},
        {"a tree does not take in a neighbour whose name begins like it",
         {{"folder C:\\BOX\\APP", nullptr}, {"file C:\\BOX\\APP\\A.EXE", nullptr},
          {"folder C:\\BOX\\APP\\DATA", nullptr}, {"file C:\\BOX\\APP\\DATA\\D.DAT", nullptr},
          {"folder C:\\BOX\\APP 2", nullptr}},
         {GoneTree(FolderAt("C:\\BOX\\APP"))},
         {"unexpected change: - folder C:\\BOX\\APP 2: "}},
        {"an entry put back, its neighbour rewritten",
         {{"ini C:\\BOX\\S.INI [Shared] Owner", "Nobody"}, {"ini C:\\BOX\\S.INI [Shared] Other", nullptr}},
         {ChangedTo(IniEntryAt("C:\\BOX\\S.INI", "Shared", "Owner"), "Nobody")},
         {"unexpected change: - ini C:\\BOX\\S.INI [Shared] Other: user's"}},
        {"changed to another value than expected",
         {{"reg HKCU\\K : Owner", "REG_SZ \"Somebody\""}},
         {ChangedTo(RegValueAt(HKEY_CURRENT_USER, "K", "Owner"), RegTextHolding("Nobody"))},
         {"expected, did not happen: changed reg HKCU\\K : Owner: holds REG_SZ \"Somebody\", expected REG_SZ \"Nobody\""}},
        {"a key tree gone: its values and subkeys, not a key whose name begins like it",
         {{"reg HKCU\\K", "absent"}, {"reg HKCU\\K : Owner", nullptr}, {"reg HKCU\\K\\Sub", nullptr},
          {"reg HKCU\\K\\Sub : V", nullptr}, {"reg HKCU\\KEEP", nullptr}},
         {GoneTree(RegKeyAt(HKEY_CURRENT_USER, "K"))},
         {"unexpected change: - reg HKCU\\KEEP: "}},
        {"a new item with its content, and one that never came",
         {{"file C:\\BOX\\RAN.TXT", "2 bytes, digest 3"}},
         {New(FileAt("C:\\BOX\\RAN.TXT"), "2 bytes, digest 3"), New(FileAt("C:\\BOX\\NEVER.TXT"))},
         {"expected, did not happen: new file C:\\BOX\\NEVER.TXT: not there"}},
        {"a service listed as absent that came, expected gone though never there",
         {{"service kutest", "running, demand start, X.EXE"}},
         {Gone(ServiceAt("kutest"))},
         {"expected, did not happen: gone service kutest: it was not there before",
          "unexpected change: ~ service kutest: absent -> running, demand start, X.EXE"}},
        {"a new tree: the section and its entries",
         {{"ini C:\\BOX\\S.INI [rename]", ""}, {"ini C:\\BOX\\S.INI [rename] C:\\A", "C:\\B"}},
         {NewTree("ini C:\\BOX\\S.INI [rename]")},
         {}},
    };
    // The cases share nothing but kBefore, so their order does not matter.
    for (const Case &c : cases) {
        // This labels any failure inside the loop with the case's context, because the cases share
        // one test.
        SCOPED_TRACE(c.context);
        ::testing::AssertionResult result = OnlyChanged(kBefore, After(c.changes), c.expected);
        // A case must succeed exactly when it names no text. On a mismatch the whole message is
        // printed, so a false success or failure shows what OnlyChanged reported.
        EXPECT_EQ(static_cast<bool>(result), c.named.empty()) << result.message();
        // Each named text is matched as a substring anywhere in the message, in any order. The
        // service case names two lines: one for the expected removal that could not happen, and
        // one for the unexpected change from "absent" to running.
        for (const std::string &name : c.named)
            EXPECT_NE(std::string(result.message()).find(name), std::string::npos) << result.message();
    }
}

// Whatever the scope, a listing holds the system's own services, the Windows folder's SYSTEM.INI and
// WININIT.INI, and a file the scope names that is not there as absent.
TEST(MachineListing, ListsWhatEveryRunMayTouch) {
    // Apart from the one missing file, the scope names nothing. Services and the two INI files
    // must therefore be listed whatever the scope holds.
    MachineScope scope;
    scope.files = {"C:\\kutest-no-such-file.dll"};
    Listing listed = ListMachine(scope);
    int services = 0;
    // rfind with position 0 is a starts-with test, and the bool result adds 0 or 1 to the count.
    for (const auto &item : listed) services += item.first.rfind("service ", 0) == 0;
    EXPECT_GT(services, 0) << "no service listed";
    // A count of 1 means the service's key is present in the listing.
    EXPECT_EQ(listed.count(ServiceAt("RpcSs")), 1u) << "Wine's own RPC service";
    EXPECT_EQ(listed.count(IniAt(WindowsDirectory() + "SYSTEM.INI")), 1u);
    EXPECT_EQ(listed.count(IniAt(WindowsDirectory() + "WININIT.INI")), 1u);
    // operator[] inserts an empty text for a key that is missing. A file the listing left out
    // therefore fails this check with "" rather than passing.
    EXPECT_EQ(listed[FileAt("C:\\kutest-no-such-file.dll")], "absent");
}
