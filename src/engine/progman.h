// Program Manager icons and groups, removed through the "PROGMAN" DDE service.
#pragma once
#include <cstdint>

// ConnectProgramManager - starts DDE as a client only, connects to "PROGMAN" and fetches the text
// of every group. Without an answering shell nothing is connected and no icon is found later.
void ConnectProgramManager();

// RemoveProgramManagerIcon - deletes every item matching IconList entry position (by command line,
// or by group and name) from the fetched groups, and a group left without items unless it is the
// Startup group.
void RemoveProgramManagerIcon(int32_t position);

// SendProgramManagerCommand - sends command (for example "[DeleteItem(x)]") as an execute
// transaction; nothing when there is no conversation.
void SendProgramManagerCommand(const char *command);

// DisconnectProgramManager - ends the conversation when one exists.
void DisconnectProgramManager();

// UninitializeProgramManager - ends the DDE instance (which frees its string handles) and frees
// the fetched group texts. Called after the last status line of the icon phase.
void UninitializeProgramManager();
