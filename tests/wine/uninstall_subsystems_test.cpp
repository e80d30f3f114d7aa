// The uninstall end to end with the parts of a product that live outside its folder: shared
// counters, the prompt about a shared file answered as a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "driver.h"
#include "product.h"
#include "ui/dialog_ids.h"

using namespace e2e;

namespace {

constexpr char kCaption[] = "Uninstall Korvel Driver Test";
constexpr char kTitle[] = "Korvel Driver Test Installation";
constexpr char kSharedDlls[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr char kSharedCaption[] = "Remove Shared Component";

struct UninstallRun {
    Process process;
    HWND wizard = nullptr;

    bool Start(const Sandbox &box, const std::string &tail) {
        std::string exe = box.AddProgram();
        return !exe.empty() && process.Start(exe, tail, box.Dir());
    }
    bool Exits(DWORD ms = 30000) {
        DWORD code = 1;
        return process.WaitExit(ms, &code) && code == 0;
    }
};

// Shared counters --------------------------------------------------------------------------------

// SharedDLLs counters of one test: set before the run, read after it, removed at scope end.
class SharedCounters {
public:
    ~SharedCounters() {
        for (const std::string &path : paths_) Remove(path);
    }
    bool Set(const std::string &path, DWORD count) {
        paths_.push_back(path);
        HKEY key;
        if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr))
            return false;
        bool ok = RegSetValueExA(key, path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE *>(&count),
                                 sizeof count) == ERROR_SUCCESS;
        RegCloseKey(key);
        return ok;
    }
    // The count, or -1 when the counter is gone.
    static long Count(const std::string &path) {
        DWORD type = REG_NONE;
        std::string data = RegData(HKEY_LOCAL_MACHINE, kSharedDlls, path, &type);
        if (type != REG_DWORD || data.size() != 4) return -1;
        return static_cast<long>(*reinterpret_cast<const DWORD *>(data.data()));
    }

private:
    static void Remove(const std::string &path) {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_SET_VALUE, &key)) return;
        RegDeleteValueA(key, path.c_str());
        RegCloseKey(key);
    }
    std::vector<std::string> paths_;
};

std::string SystemDirectory() {
    char directory[MAX_PATH];
    UINT n = GetSystemDirectoryA(directory, sizeof directory);
    return std::string(directory, n < sizeof directory ? n : 0);
}

// The shared-file prompt of the run: waits for it, checks that it names the file, answers it.
void AnswerSharedPrompt(const UninstallRun &run, const std::string &file, int button) {
    HWND prompt = WaitForWindow(run.process.Id(), "#32770", kSharedCaption);
    ASSERT_NE(prompt, nullptr) << "no prompt for " << file;
    EXPECT_NE(ItemText(prompt, IDC_DESCRIPTION).find(file), std::string::npos)
        << "prompt names: " << ItemText(prompt, IDC_DESCRIPTION);
    ASSERT_TRUE(PostClick(prompt, button));
    ASSERT_TRUE(WaitUntil([prompt] { return !IsWindow(prompt) || !IsShown(prompt); }));
}

}  // namespace

namespace {

// A private file counted 3 and one counted 1, and a system file counted 1 that nobody selected.
struct SharedProduct {
    Sandbox &box;
    SharedCounters counters;
    std::string three, one, system;
    ProductInstall install;

    explicit SharedProduct(Sandbox &sandbox)
        : box(sandbox), three(sandbox.Path("APP\\SHARED3.DLL")), one(sandbox.Path("APP\\SHARED1.DLL")),
          system(SystemDirectory() + "\\KUDRVSYS.DLL"), install(sandbox.Path("APP\\INSTALL.LOG"), kTitle) {}
    ~SharedProduct() { DeleteFileA(system.c_str()); }

    bool Install() {
        return box.MakeDir("APP") && install.CopyFile(three, "three") && install.CopyFile(one, "one") &&
               install.CopyFile(system, "system") && counters.Set(three, 3) && counters.Set(one, 1) &&
               counters.Set(system, 1) && install.Save();
    }
};

// Runs the automatic uninstall from the wizard and answers the two prompts (private file first).
void UninstallAnswering(SharedProduct &product, int privateAnswer, int systemAnswer) {
    UninstallRun run;
    ASSERT_TRUE(run.Start(product.box, product.install.LogPath()));
    run.wizard = WaitForWindow(run.process.Id(), "#32770", kCaption);
    ASSERT_NE(run.wizard, nullptr);
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT));
    ASSERT_TRUE(Click(run.wizard, IDC_NEXT)) << "Finish";
    AnswerSharedPrompt(run, product.one, privateAnswer);
    AnswerSharedPrompt(run, product.system, systemAnswer);
    ASSERT_TRUE(run.Exits());
}

}  // namespace

TEST(UninstallSubsystems, SharedFilesAnsweredYes) {
    Sandbox box;
    SharedProduct product(box);
    ASSERT_TRUE(product.Install());
    UninstallAnswering(product, IDC_SHARED_YES, IDC_SHARED_YES);
    EXPECT_EQ(ReadTextFile(product.three), "three") << "still used by two others";
    EXPECT_EQ(SharedCounters::Count(product.three), 2);
    EXPECT_FALSE(PathExists(product.one));
    EXPECT_FALSE(PathExists(product.system)) << "Yes selects the system file for removal";
    EXPECT_EQ(SharedCounters::Count(product.one), -1);
    EXPECT_EQ(SharedCounters::Count(product.system), -1);
}

TEST(UninstallSubsystems, SharedFilesAnsweredNo) {
    Sandbox box;
    SharedProduct product(box);
    ASSERT_TRUE(product.Install());
    UninstallAnswering(product, IDC_SHARED_NO, IDC_SHARED_NO);
    EXPECT_EQ(ReadTextFile(product.three), "three");
    EXPECT_EQ(SharedCounters::Count(product.three), 2);
    EXPECT_EQ(ReadTextFile(product.one), "one");
    EXPECT_EQ(ReadTextFile(product.system), "system");
    EXPECT_EQ(SharedCounters::Count(product.one), -1) << "its last use is gone, whatever the answer";
}
