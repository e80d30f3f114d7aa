// Buffer sizes: one name for each size the program's records and working buffers are built on.
#pragma once
#include <cstddef>

enum : size_t {
    TEXT_SIZE = 256,         // most texts and working paths: 255 characters and the terminator
    PATH_SIZE = 260,         // a path stored in a record, or asked of the system (MAX_PATH)
    LONG_TEXT_SIZE = 1024,   // formatted lines, page texts, list box entries
    READ_BLOCK_SIZE = 1024,  // the line reader's read-ahead block
    OLD_VALUE_SIZE = 2048,   // a changed registry value's old strings, closed by an empty string
    SCRATCH_SIZE = 16384,    // the run's general scratch buffer
    HEADER_TEXT_SIZE = 128,  // a log header value
    INI_VALUE_SIZE = 512,    // a changed INI entry's old value
};

static_assert(PATH_SIZE >= TEXT_SIZE, "a stored path holds every working path");
