// The SharedDLLs counters: one value per shared file, named by its full path, holding its use count.
#pragma once
#include <cstddef>
#include <cstdint>

#include "log/reader.h"  // kSharedDllsKey

// What lowering a counter found.
enum : int32_t {
    SHARED_NOT_COUNTED = 0,  // no such key or value, or no count above 0 in it: nothing changed
    SHARED_STILL_USED = 1,   // the count was above 1 and has been lowered by one, where the key may be written
    SHARED_LAST_USE = 2,     // the count is 1: left for the caller to remove (RemoveSharedCount)
};

// SharedCountOf - the count that counter data holds: REG_SZ decimal text (leading blanks, a sign,
// digits up to the first other character; no digits is 0), REG_DWORD or REG_BINARY of exactly
// 4 bytes, little-endian. -1 for any other form.
int32_t SharedCountOf(uint32_t type, const unsigned char *data, size_t size);

// ParseDecimalCount - the decimal number at the start of text (at most size bytes, a terminator
// ends it earlier); a number past the 32-bit range stands at its limit.
int32_t ParseDecimalCount(const char *text, size_t size);

// SharedCountOfFile - the counter of path as it stands, changing nothing; -1 when it has none.
int32_t SharedCountOfFile(const char *path);

// LowerSharedCount - lowers the counter of path by one when it stays above 0: a count above 1 is
// written back one lower as REG_DWORD, whatever form it had. A count of 1 is reported and left in
// place, so that the caller can ask about the file first. Anything else is left as it was. Where the
// key may only be read, the count is read and nothing is lowered.
int32_t LowerSharedCount(const char *path);

// RemoveSharedCount - removes the counter of path, once its last use has gone.
void RemoveSharedCount(const char *path);

// SharedCountersHeld - while one exists, the counters' key stays open and every call above uses it:
// one open for a whole list of files instead of one (and a close) per file. Values are read and
// written through it as they stand at each call.
class SharedCountersHeld {
public:
    SharedCountersHeld();
    ~SharedCountersHeld();
    SharedCountersHeld(const SharedCountersHeld &) = delete;
    SharedCountersHeld &operator=(const SharedCountersHeld &) = delete;

private:
    bool opened_ = false;  // this hold opened the key (a hold within another uses the outer one's)
};
