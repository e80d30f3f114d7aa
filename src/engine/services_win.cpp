#include "engine/services.h"

#include "engine/gate.h"

// Only a service whose program the log installed is stopped and deleted: the gate asks.
void RemoveService(const char *name) { GateRemoveService(name); }
