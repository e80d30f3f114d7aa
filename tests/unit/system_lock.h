// Tests that use something the whole prefix shares (SYSTEM.INI, the "PROGMAN" DDE service, the
// database engine's keys, our fixture services and records) run one at a time even when ctest
// runs tests side by side: each holds a named mutex of the prefix's wineserver meanwhile.
#pragma once
#include <windows.h>

#include <string>

#include "time_scale.h"

namespace helpers {

class SystemLock {
  public:
    SystemLock() = default;
    SystemLock(const SystemLock &) = delete;
    SystemLock &operator=(const SystemLock &) = delete;
    ~SystemLock() { Release(); }

    // Waits (at most 45 s, within the tests' time bound) for the lock named name; true once held.
    // A lock left by a test process that died counts as free.
    bool Acquire(const std::string &name) {
        Release();
        mutex_ = CreateMutexA(nullptr, FALSE, ("kutest-lock-" + name).c_str());
        if (!mutex_) return false;
        DWORD wait = WaitForSingleObject(mutex_, Scaled(45000));
        held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        return held_;
    }

    bool Held() const { return held_; }

    void Release() {
        if (held_) ReleaseMutex(mutex_);
        if (mutex_) CloseHandle(mutex_);
        mutex_ = nullptr;
        held_ = false;
    }

  private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

}  // namespace helpers
