// Services of the tests in the prefix's service manager: created on demand start, started, queried,
// and stopped and deleted again. Used by the unit tests of the engine and by the end-to-end tests.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace services {

// ServiceState - the state of a service (SERVICE_RUNNING, ...), 0 when it does not exist.
inline DWORD ServiceState(const std::string &name) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) return 0;
    DWORD state = 0;
    if (SC_HANDLE service = OpenServiceA(manager, name.c_str(), SERVICE_QUERY_STATUS)) {
        SERVICE_STATUS status;
        if (QueryServiceStatus(service, &status)) state = status.dwCurrentState;
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return state;
}

// CreateTestService - a service of its own process that runs commandLine, started on demand.
inline bool CreateTestService(const std::string &name, const std::string &commandLine) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) return false;
    SC_HANDLE service = CreateServiceA(manager, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                       SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                       commandLine.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    if (service) CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return service != nullptr;
}

// StartTestService - asks the service manager to start the service; true when it took the request.
inline bool StartTestService(const std::string &name) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) return false;
    bool started = false;
    if (SC_HANDLE service = OpenServiceA(manager, name.c_str(), SERVICE_START)) {
        started = StartServiceA(service, 0, nullptr);
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return started;
}

// WaitForServiceState - waits (at most 15 s) until the state is wanted; returns the last state seen.
inline DWORD WaitForServiceState(const std::string &name, DWORD wanted) {
    DWORD state = ServiceState(name);
    for (int i = 0; i < 150 && state != wanted; i++) {
        Sleep(100);
        state = ServiceState(name);
    }
    return state;
}

// DeleteTestService - stops and deletes a service of the tests; a missing one is fine.
inline void DeleteTestService(const std::string &name) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) return;
    if (SC_HANDLE service = OpenServiceA(manager, name.c_str(), SERVICE_ALL_ACCESS)) {
        SERVICE_STATUS status;
        ControlService(service, SERVICE_CONTROL_STOP, &status);  // a stopped service refuses: fine
        DeleteService(service);
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
}

// A service of one test that runs program, removed now and at scope end if still there.
class TestService {
public:
    TestService(const std::string &name, const std::string &program) : name_(name), program_(program) {
        DeleteTestService(name_);
    }
    ~TestService() { DeleteTestService(name_); }
    TestService(const TestService &) = delete;
    TestService &operator=(const TestService &) = delete;

    // Creates the service with the argument after the program, starts it and waits until it runs.
    bool CreateAndStart(const std::string &argument) {
        if (!CreateTestService(name_, "\"" + program_ + "\" " + argument)) {
            ADD_FAILURE() << "CreateServiceA: error " << GetLastError();
            return false;
        }
        if (!StartTestService(name_)) {
            ADD_FAILURE() << "StartServiceA: error " << GetLastError();
            return false;
        }
        DWORD state = WaitForServiceState(name_, SERVICE_RUNNING);
        if (state != SERVICE_RUNNING) ADD_FAILURE() << "state " << state;
        return state == SERVICE_RUNNING;
    }
    bool Exists() const { return ServiceState(name_) != 0; }

private:
    std::string name_;
    std::string program_;
};

}  // namespace services
