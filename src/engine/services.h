// Stopping and deleting a Windows service that the installation created.
#pragma once

// RemoveService - asks the service manager to stop the service name and marks it for deletion.
// Nothing waits for it to stop; a manager or service that cannot be opened changes nothing.
void RemoveService(const char *name);
