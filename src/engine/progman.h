// Program Manager icons and groups, removed through the "PROGMAN" DDE service.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "log/model.h"

// ConnectProgramManager - starts DDE as a client only, connects to "PROGMAN" and fetches the text
// of every group. Without an answering shell nothing is connected and no icon is found later.
void ConnectProgramManager();

// RemoveProgramManagerIcon - deletes every item matching IconList entry position (in the group the
// record names: by command line or by name) from the fetched groups, and a group left without items unless it is the
// Startup group.
void RemoveProgramManagerIcon(int32_t position);

// ProgramManagerHasIcon - whether the fetched groups hold an item that RemoveProgramManagerIcon
// would delete for IconList entry position; changes nothing.
bool ProgramManagerHasIcon(int32_t position);

// SendProgramManagerCommand - sends command (for example "[DeleteItem(x)]") as an execute
// transaction; nothing when there is no conversation. True when the shell carried it out.
bool SendProgramManagerCommand(const char *command);

// DisconnectProgramManager - ends the conversation when one exists.
void DisconnectProgramManager();

// UninitializeProgramManager - ends the DDE instance (which frees its string handles) and frees
// the fetched group texts. Called after the last status line of the icon phase.
void UninitializeProgramManager();

// The pure steps, portable and tested on their own.

// NextGroupName - the name at *position of the "GROUPS" answer (the text up to the next carriage
// return), moving *position past the line breaks after it; an empty view at the end.
std::string_view NextGroupName(std::string_view groups, size_t *position);

// Receives each command for Program Manager, in order; true when the shell carried it out.
typedef bool (*CommandSink)(const char *command, void *context);

// RemoveIconFromGroup - looks through one group description (the group's name in double quotes on
// its first line, then one line per item: "name","command",...) for the lines that match icon: in
// the group the record names only, the same command line or the same item name, without regard to
// case. Each such line is
// marked removed ("*" over its opening quote) and its ShowGroup(2), ShowGroup(1) and DeleteItem
// commands go to send; when no item is left the group is marked removed too ("*" over its first
// character) and, unless it is the Startup group, DeleteGroup follows. DeleteItem acts on the group
// the shell shows: it and DeleteGroup are sent only when both ShowGroup commands were carried out,
// and a line whose group could not be shown stays unmarked. Marked lines and groups never match
// again.
void RemoveIconFromGroup(char *groupText, const IconItem &icon, CommandSink send, void *context);
