// Services the installation created.
#pragma once

// RemoveService - stops and deletes the service name.
void RemoveService(const char *name);
