// A program holding a file in use, and a product whose upgrade replaced a library, keeping the
// original as a backup copy: a rollback puts the original back, at the next restart when a running
// program holds the library. Needs KU_SESSION_HOLDER_FILE, the session_holder fixture's path.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "driver.h"
#include "product.h"

namespace e2e {

// A running program holding path in use until the session ends (the session_holder fixture). It
// ends with kEndedWithSession when the session's end asked it to.
constexpr DWORD kEndedWithSession = 7;
struct HeldFile {
    Process holder;
    ::testing::AssertionResult Hold(const std::string &path) {
        if (!holder.Start(WindowsPath(KU_SESSION_HOLDER_FILE), path, ""))
            return ::testing::AssertionFailure() << "cannot start the holder, error " << GetLastError();
        if (WaitForWindow(holder.Id(), "KorvelSessionHolder", nullptr, kWaitMs, false))
            return ::testing::AssertionSuccess();
        DWORD code = 0;
        if (holder.WaitExit(0, &code)) return ::testing::AssertionFailure() << "the holder ended with " << code;
        return ::testing::AssertionFailure() << "the holder shows no window";
    }
};

// The product; Install() makes both installations and writes the log.
struct UpgradedProduct {
    const Sandbox &box;
    ProductInstall install;
    explicit UpgradedProduct(const Sandbox &sandbox)
        : box(sandbox), install(sandbox.Path("APP\\INSTALL.LOG"), "Korvel Upgrade Installation") {}
    std::string LibraryPath() const { return box.Path("APP\\LIB.DLL"); }
    std::string Library() const { return ReadTextFile(LibraryPath()); }
    bool Install() {
        if (!install.MakeDir(box.Path("APP")) || !install.CopyFile(LibraryPath(), "library 1") ||
            !box.MakeDir("BACKUP"))
            return false;
        install.Section("Korvel Upgrade Installation");
        return install.CopyFile(LibraryPath(), "library 2", box.Path("BACKUP\\LIB.DLL")) && install.Save();
    }
};

}  // namespace e2e
