// Program Manager groups and icons, through DDE.
#pragma once
#include <cstdint>

// ConnectProgramManager - opens the conversation and fetches the group texts.
void ConnectProgramManager();
// RemoveProgramManagerIcon - removes the icon at position of IconList (and its group when emptied).
void RemoveProgramManagerIcon(int32_t position);
// SendProgramManagerCommand - sends one command on the open conversation.
void SendProgramManagerCommand(const char *command);
// DisconnectProgramManager - ends the conversation when one exists.
void DisconnectProgramManager();
// UninitializeProgramManager - releases the DDE instance.
void UninitializeProgramManager();
