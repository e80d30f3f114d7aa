// Starting the test helper programs (tests/unit/helpers), waiting until they report ready
// (helpers/ready_signal.h), and ending them again. Shared by the unit and the end-to-end tests.
#pragma once
#include <windows.h>

#include <string>

#include "time_scale.h"

namespace helpers {

// The full path of a file beside the test program.
inline std::string BesideTests(const std::string &file) {
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string path(exe, n);
    return path.substr(0, path.rfind('\\') + 1) + file;
}

// A job of this test program that ends every helper put in it when the test program ends, even
// by a crash or a kill, so that no helper window outlives its test and misleads later ones.
inline HANDLE HelperJob() {
    static HANDLE job = [] {
        HANDLE created = CreateJobObjectA(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (created) SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        return created;
    }();
    return job;
}

class HelperProcess {
  public:
    HelperProcess() = default;
    HelperProcess(const HelperProcess &) = delete;
    HelperProcess &operator=(const HelperProcess &) = delete;
    ~HelperProcess() { Stop(); }

    // Starts the helper program beside the test program with arguments and waits (at most 20 s)
    // until it is ready.
    bool Start(const std::string &program, const std::string &arguments) {
        return StartPath(BesideTests(program), arguments);
    }

    // Starts the helper program at the full path with arguments and waits (at most 20 s) until it
    // is ready.
    bool StartPath(const std::string &path, const std::string &arguments) {
        std::string command = "\"" + path + "\" " + arguments;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                            nullptr, nullptr, &startup, &process_))
            return false;
        if (!HelperJob() || !AssignProcessToJobObject(HelperJob(), process_.hProcess)) {
            TerminateProcess(process_.hProcess, 1);
            return false;
        }
        std::string name = "kutest-ready-" + std::to_string(process_.dwProcessId);
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
        ResumeThread(process_.hThread);
        HANDLE both[2] = {ready, process_.hProcess};
        DWORD wait = ready ? WaitForMultipleObjects(2, both, FALSE, Scaled(20000)) : WAIT_FAILED;
        if (ready) CloseHandle(ready);
        return wait == WAIT_OBJECT_0;
    }

    // Asks the helper to end (WM_QUIT to its main thread) and waits; ends it by force after 10 s.
    void Stop() {
        if (!process_.hProcess) return;
        PostThreadMessageA(process_.dwThreadId, WM_QUIT, 0, 0);
        if (WaitForSingleObject(process_.hProcess, Scaled(10000)) != WAIT_OBJECT_0) {
            TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, Scaled(10000));
        }
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
        process_ = PROCESS_INFORMATION{};
    }

    // Ends the helper at once, for helpers that run no message loop.
    void End() {
        if (!process_.hProcess) return;
        TerminateProcess(process_.hProcess, 0);
        WaitForSingleObject(process_.hProcess, Scaled(10000));
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
        process_ = PROCESS_INFORMATION{};
    }

    // Waits for the helper to end by itself; true when it did within milliseconds.
    bool WaitForExit(DWORD milliseconds) {
        return process_.hProcess && WaitForSingleObject(process_.hProcess, Scaled(milliseconds)) == WAIT_OBJECT_0;
    }

    DWORD Id() const { return process_.dwProcessId; }

  private:
    PROCESS_INFORMATION process_{};
};

// A hold_file helper: holds a file open without sharing, so that no other process can write,
// replace or delete it, until Release or the end of the scope.
struct FileHolder {
    HelperProcess process;

    // Starts the hold_file program at holdFile on file; true once the file is held.
    bool Hold(const std::string &holdFile, const std::string &file) {
        return process.StartPath(holdFile, "\"" + file + "\"");
    }
    void Release() { process.End(); }
    ~FileHolder() { Release(); }
};

}  // namespace helpers
