// The record of windows shown, shared between the show hook (inside every watched program) and the
// driver that reads it: a named file mapping holding a count and a fixed table of entries.
#pragma once
#include <windows.h>

#include <cstdint>

namespace showlog {

constexpr char kMappingName[] = "KorvelShownWindows";
constexpr LONG kCapacity = 4096;  // entries; later shows are counted but not kept

struct Entry {
    volatile LONG ready;  // set last, once the rest of the entry is written
    uint32_t pid;
    uint32_t hwnd;        // window handles carry 32 significant bits in both widths
    char cls[64];
    char caption[160];
    char text[276];       // a message box's text (its static 0xFFFF), cut
};
static_assert(sizeof(Entry) == 512, "entries keep one size in both widths");

struct Table {
    volatile LONG count;  // entries claimed, kept or not
    LONG unused;
    Entry entries[kCapacity];
};

}  // namespace showlog
