// Removing the database engine's registration when this installation was its last user.
#pragma once
#include <cstdint>

// RemoveDatabaseEngine - lowers the engine's "UseCount", or, at 1, removes its registration after
// making sure its local server is not running (a prompt with Abort, Retry and Ignore while its
// window exists; a silent run asks nothing and takes Abort). Returns 1 for Abort, so that the
// uninstall ends; 0 otherwise. mayLower, when given, is asked just before the count is lowered:
// false leaves it as it is (the caller could not note the lowering for a run started again).
int RemoveDatabaseEngine(bool (*mayLower)() = nullptr);

// UseCountFromValue - the number of users in the "UseCount" value read as type with size bytes of
// data: the decimal number at the start of a string (blanks and a sign allowed before it), a
// DWORD, or a binary value of exactly 4 bytes (little-endian). -1 for anything else, a string
// without a number, or a number beyond 32 bits.
int32_t UseCountFromValue(uint32_t type, const unsigned char *data, uint32_t size);
