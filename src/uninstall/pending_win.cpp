// TEMPORARY: stand-ins for the sub-system actions until their own module lands; this whole file
// goes then.
#include "engine/dbengine.h"
#include "engine/devices.h"
#include "engine/progman.h"
#include "engine/selfreg.h"
#include "engine/services.h"

void RemoveService(const char *) {}
void RemoveDeviceLine(const char *) {}
int RemoveDatabaseEngine() { return 0; }
void ConnectProgramManager() {}
void RemoveProgramManagerIcon(int32_t) {}
void SendProgramManagerCommand(const char *) {}
void DisconnectProgramManager() {}
void UninitializeProgramManager() {}
void SelfRegisterFile(const char *, const char *, bool, void (*)(const char *)) {}
bool IsWin32Image(const char *) { return false; }
