// kuninst-log leftovers: the items of an install log that are still on this machine.
#pragma once
#include <string>

// ListLeftovers - appends to out one line per item of the item model just read that is still on
// this machine ("<kind>: <item>"), or "nothing left"; with rollback only the items of the last
// section, as a rollback would leave them. Returns 1 when something is left, else 0. Changes nothing.
int ListLeftovers(bool rollback, std::string &out);
