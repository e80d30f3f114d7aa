// Service removal against Wine's service manager, with a fixture service of ours that runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/text.h"
#include "engine/services.h"
#include "engine_sandbox.h"
#include "log/model.h"
#include "helper_process.h"
#include "system_lock.h"
#include "test_service.h"

namespace {
// Tests that RemoveService stops a running service before deleting it, deletes a stopped one, does
// nothing for a missing or empty name, and leaves services whose program is not a file recorded in
// PrivateFileList. The fixture takes a system-wide lock named "services" before touching either
// service name, then clears leftovers, makes the marker folder, allocates the item model and
// records the fixture program as an installed file. Each fixture service is started with the
// marker path as its argument, and the tests read that file to see whether a stop control arrived.
// TearDown frees the model but cleans up only while it still holds the lock.
constexpr char kService[] = "kutest-service";
constexpr char kOtherService[] = "kutest-service-other";
const std::string kFolder = "C:\\kutest-services";
// The fixture program gets this path on its command line: the running-service test expects it to
// read "stopped" after removal, and the stopped-service test expects it never to appear.
const std::string kMarker = kFolder + "\\stopped.txt";

using services::ServiceState;

// The same string is copied into the log's first file item by InstallProgramRecord, and that match
// is what lets RemoveService treat a service running it as the log's.
const std::string kProgram = helpers::BesideTests("service_fixture.exe");

// The program path is quoted so that a folder with blanks still reads as one program, and the
// marker path follows as its single argument.
bool CreateOurService(const char *name) { return services::CreateTestService(name, "\"" + kProgram + "\" " + kMarker); }

// The log installed the service's program: a service whose program it did not install stays.
bool InstallProgramRecord() {
    // AppendItem may return null, which fails SetUp. The test of a foreign program later
    // overwrites items[0], so this must stay the first item.
    FileItem *item = AppendItem(PrivateFileList);
    return item && CopyText(item->path, kProgram);
}

class ServicesWin : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lock is taken before CleanUp, so cleanup never deletes services that another test
        // process made and is still using.
        ASSERT_TRUE(lock_.Acquire("services")) << "another test keeps our services";
        // Cleaning before each test as well means a service or folder left by an interrupted run
        // cannot make CreateTestService fail.
        CleanUp();
        CreateDirectoryA(kFolder.c_str(), nullptr);
        ASSERT_TRUE(AllocateItemModel());
        ASSERT_TRUE(InstallProgramRecord());
    }
    void TearDown() override {
        FreeItemModel();
        // Google Test runs TearDown even after an ASSERT in SetUp fails, so this check keeps a
        // test that never got the lock from deleting the holder's services.
        if (!lock_.Held()) return;  // the services are another test's
        CleanUp();
        lock_.Release();
    }
    static void CleanUp() {
        services::DeleteTestService(kService);
        services::DeleteTestService(kOtherService);
        // A state of 0 is what the tests read as "no such service". A running service that is
        // deleted only goes once it stops, so CleanUp waits for 0 before the folder goes.
        services::WaitForServiceState(kService, 0);
        services::WaitForServiceState(kOtherService, 0);
        sandbox::RemoveTree(kFolder);
    }
    helpers::SystemLock lock_;
};
}  // namespace

TEST_F(ServicesWin, RunningServiceIsStoppedAndDeleted) {
    ASSERT_TRUE(CreateOurService(kService)) << GetLastError();
    ASSERT_TRUE(services::StartTestService(kService)) << GetLastError();
    // WaitForServiceState returns the state it reached, so a timeout shows up as the actual state
    // in the failure rather than as a bare false.
    ASSERT_EQ(services::WaitForServiceState(kService, SERVICE_RUNNING), static_cast<DWORD>(SERVICE_RUNNING));

    RemoveService(kService);
    // The service stops in its own time and goes once stopped; the driver pauses for that.
    EXPECT_EQ(services::WaitForServiceState(kService, 0), 0u) << "the service is gone";
    EXPECT_EQ(sandbox::ReadFile(kMarker), "stopped") << "the stop control reached the service";
}

TEST_F(ServicesWin, StoppedServiceIsDeleted) {
    ASSERT_TRUE(CreateOurService(kService)) << GetLastError();
    // A service that has just been created and never started reports SERVICE_STOPPED.
    ASSERT_EQ(ServiceState(kService), static_cast<DWORD>(SERVICE_STOPPED));
    RemoveService(kService);
    EXPECT_EQ(services::WaitForServiceState(kService, 0), 0u);
    EXPECT_FALSE(sandbox::Exists(kMarker)) << "a stopped service gets no stop control";
}

TEST_F(ServicesWin, MissingServiceChangesNothing) {
    ASSERT_TRUE(CreateOurService(kOtherService)) << GetLastError();
    ASSERT_EQ(ServiceState(kService), 0u);
    RemoveService(kService);
    // An empty name must also leave both services as they are.
    RemoveService("");
    EXPECT_EQ(ServiceState(kService), 0u) << "nothing was created";
    EXPECT_EQ(ServiceState(kOtherService), static_cast<DWORD>(SERVICE_STOPPED)) << "another service stays";
}

TEST_F(ServicesWin, ServiceOfAProgramTheLogDidNotInstallStays) {
    // The program is a system executable that no file item names, so removal has to leave this
    // service in place.
    ASSERT_TRUE(services::CreateTestService(kService, "\"" + sandbox::SystemDirectory() + "\\spoolsv.exe\""))
        << GetLastError();
    RemoveService(kService);
    EXPECT_EQ(ServiceState(kService), static_cast<DWORD>(SERVICE_STOPPED)) << "another program's service stays";

    ASSERT_TRUE(CreateOurService(kOtherService)) << GetLastError();
    // Rewriting the recorded path to a file in the test folder means the service's program no
    // longer matches any logged file. OTHER.EXE never has to exist.
    ASSERT_TRUE(CopyText(PrivateFileList.items[0]->path, kFolder + "\\OTHER.EXE"));  // the log installed another program
    RemoveService(kOtherService);
    EXPECT_EQ(ServiceState(kOtherService), static_cast<DWORD>(SERVICE_STOPPED)) << "its program is no file of the log";
}
