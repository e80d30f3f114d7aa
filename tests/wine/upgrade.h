// A product whose upgrade replaced a library, keeping the original as a backup copy: a rollback puts
// the original back, at the next restart when a running program holds the library.
#pragma once
#include <string>

#include "driver.h"
#include "product.h"

namespace e2e {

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
