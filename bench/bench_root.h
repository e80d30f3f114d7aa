// The drives of a benchmark run. Natively they are a folder of the host layer's: the one given with
// --root DIR, or a temporary one removed when the run ends. Under Windows they are the real drives.
#pragma once

#ifndef _WIN32
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "base/platform.h"

class BenchRoot {
  public:
    // Sets the root from the arguments; false when no temporary folder can be made.
    bool Set(int argc, char **argv) {
        path_ = argc == 3 && strcmp(argv[1], "--root") == 0 ? argv[2] : "";
        temporary_ = path_.empty();
        if (temporary_) {
            char pattern[] = "/tmp/ku-bench-XXXXXX";
            if (!mkdtemp(pattern)) return false;
            path_ = pattern;
        }
        std::filesystem::create_directories(path_ + "/C/WINDOWS/SYSTEM32");
        HostSetRoot(path_.c_str());
        return true;
    }
    ~BenchRoot() {
        if (temporary_) std::filesystem::remove_all(path_);
    }

  private:
    std::string path_;
    bool temporary_ = false;
};
#else
class BenchRoot {
  public:
    bool Set(int, char **) { return true; }
};
#endif
