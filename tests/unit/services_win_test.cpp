// Service removal against Wine's service manager, with a fixture service of ours that runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "engine/services.h"
#include "engine_sandbox.h"
#include "helper_process.h"
#include "system_lock.h"

namespace {
constexpr char kService[] = "kutest-service";
constexpr char kOtherService[] = "kutest-service-other";
const std::string kFolder = "C:\\kutest-services";
const std::string kMarker = kFolder + "\\stopped.txt";

// Stops and deletes a service of ours left by an earlier run.
void DeleteOurService(const char *name) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) return;
    if (SC_HANDLE service = OpenServiceA(manager, name, SERVICE_ALL_ACCESS)) {
        SERVICE_STATUS status;
        ControlService(service, SERVICE_CONTROL_STOP, &status);
        DeleteService(service);
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
}

bool CreateOurService(const char *name) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) return false;
    std::string binary = "\"" + helpers::BesideTests("service_fixture.exe") + "\" " + kMarker;
    SC_HANDLE service = CreateServiceA(manager, name, name, SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                                       SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, binary.c_str(), nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
    if (service) CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return service != nullptr;
}

// The state of a service (SERVICE_RUNNING, ...), 0 when it does not exist.
DWORD ServiceState(const char *name) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) return 0;
    DWORD state = 0;
    if (SC_HANDLE service = OpenServiceA(manager, name, SERVICE_QUERY_STATUS)) {
        SERVICE_STATUS status;
        if (QueryServiceStatus(service, &status)) state = status.dwCurrentState;
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return state;
}

bool StartOurService(const char *name) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) return false;
    bool started = false;
    if (SC_HANDLE service = OpenServiceA(manager, name, SERVICE_START)) {
        started = StartServiceA(service, 0, nullptr);
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return started;
}

// Waits (at most 15 s) until the service's state is wanted; returns the last state seen.
DWORD WaitForState(const char *name, DWORD wanted) {
    DWORD state = ServiceState(name);
    for (int i = 0; i < 150 && state != wanted; i++) {
        Sleep(100);
        state = ServiceState(name);
    }
    return state;
}

class ServicesWin : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(lock_.Acquire("services")) << "another test keeps our services";
        CleanUp();
        CreateDirectoryA(kFolder.c_str(), nullptr);
    }
    void TearDown() override {
        if (!lock_.Held()) return;  // the services are another test's
        CleanUp();
        lock_.Release();
    }
    static void CleanUp() {
        DeleteOurService(kService);
        DeleteOurService(kOtherService);
        WaitForState(kService, 0);
        WaitForState(kOtherService, 0);
        sandbox::RemoveTree(kFolder);
    }
    helpers::SystemLock lock_;
};
}  // namespace

TEST_F(ServicesWin, RunningServiceIsStoppedAndDeleted) {
    ASSERT_TRUE(CreateOurService(kService)) << GetLastError();
    ASSERT_TRUE(StartOurService(kService)) << GetLastError();
    ASSERT_EQ(WaitForState(kService, SERVICE_RUNNING), static_cast<DWORD>(SERVICE_RUNNING));

    RemoveService(kService);
    // The service stops in its own time and goes once stopped; the driver pauses for that.
    EXPECT_EQ(WaitForState(kService, 0), 0u) << "the service is gone";
    EXPECT_EQ(sandbox::ReadFile(kMarker), "stopped") << "the stop control reached the service";
}

TEST_F(ServicesWin, StoppedServiceIsDeleted) {
    ASSERT_TRUE(CreateOurService(kService)) << GetLastError();
    ASSERT_EQ(ServiceState(kService), static_cast<DWORD>(SERVICE_STOPPED));
    RemoveService(kService);
    EXPECT_EQ(WaitForState(kService, 0), 0u);
    EXPECT_FALSE(sandbox::Exists(kMarker)) << "a stopped service gets no stop control";
}

TEST_F(ServicesWin, MissingServiceChangesNothing) {
    ASSERT_TRUE(CreateOurService(kOtherService)) << GetLastError();
    ASSERT_EQ(ServiceState(kService), 0u);
    RemoveService(kService);
    RemoveService("");
    EXPECT_EQ(ServiceState(kService), 0u) << "nothing was created";
    EXPECT_EQ(ServiceState(kOtherService), static_cast<DWORD>(SERVICE_STOPPED)) << "another service stays";
}
