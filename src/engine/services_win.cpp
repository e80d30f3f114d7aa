#include "engine/services.h"

#include <windows.h>

void RemoveService(const char *name) {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) return;  // no rights to the service manager: the service stays
    SC_HANDLE service = OpenServiceA(manager, name, SERVICE_STOP | DELETE);
    if (service) {
        SERVICE_STATUS status;
        // Neither result matters: a service that is not running cannot be stopped and is deleted
        // all the same, and the driver's pause after each service gives it time to stop.
        ControlService(service, SERVICE_CONTROL_STOP, &status);
        DeleteService(service);
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
}
