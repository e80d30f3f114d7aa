#include "uninstall/lowered.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "base/sizes.h"
#include "base/text.h"
#include "engine/gate.h"

namespace {

constexpr char kNoteSuffix[] = ".~kc";
constexpr DWORD kLargestNote = 16u << 20;  // far more counters than any product has

struct LoweredState {
    char notePath[PATH_SIZE];
    bool usable;       // the note's path fits
    char stamp[48];    // the log's size and last-write time as this run found them
    char *text;        // the note as read, when it belongs to the log as it stands
    DWORD textSize;
    HANDLE file;       // open for appending once this run noted a counter
};
LoweredState lowered = {{0}, false, {0}, nullptr, 0, INVALID_HANDLE_VALUE};

// The whole note, or nothing when it cannot be read whole.
void ReadNote() {
    HANDLE file = CreateFileA(lowered.notePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;  // no note: no earlier run lowered anything
    DWORD size = GetFileSize(file, nullptr);
    DWORD read = 0;
    char *text = size != INVALID_FILE_SIZE && size <= kLargestNote ? static_cast<char *>(malloc(size + 1)) : nullptr;
    if (text && ReadFile(file, text, size, &read, nullptr) && read == size) {
        lowered.text = text;
        lowered.textSize = size;
    } else {
        free(text);
    }
    CloseHandle(file);
}

bool WriteAll(const char *text) {
    DWORD length = static_cast<DWORD>(strlen(text));
    DWORD written = 0;
    return WriteFile(lowered.file, text, length, &written, nullptr) && written == length;
}

// Opens the note for appending: the one read, or a new one headed by the log's size.
bool BeginNote() {
    bool continuing = lowered.text != nullptr;
    lowered.file = GateCreateNote(lowered.notePath, !continuing);
    if (lowered.file == INVALID_HANDLE_VALUE) return false;
    if (continuing) {
        if (SetFilePointer(lowered.file, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER) return false;
        // A line cut short by a stopped run is ended, so that the next one stands on its own.
        return lowered.textSize == 0 || lowered.text[lowered.textSize - 1] == '\n' || WriteAll("\r\n");
    }
    return WriteAll(lowered.stamp) && WriteAll("\r\n");
}

}  // namespace

void OpenLoweredCounters(const char *logPath) {
    CloseLoweredCounters();
    lowered.usable = CopyText(lowered.notePath, logPath) && AppendText(lowered.notePath, kNoteSuffix);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(logPath, GetFileExInfoStandard, &data)) ZeroMemory(&data, sizeof data);
    FormatText(lowered.stamp, sizeof lowered.stamp, "%lu %lu %lu", static_cast<unsigned long>(data.nFileSizeLow),
               static_cast<unsigned long>(data.ftLastWriteTime.dwHighDateTime),
               static_cast<unsigned long>(data.ftLastWriteTime.dwLowDateTime));
    if (!lowered.usable) return;
    ReadNote();
    if (lowered.text && NoteStampOf({lowered.text, lowered.textSize}) != lowered.stamp) {
        free(lowered.text);  // begun for the log as it was before it grew or was cut
        lowered.text = nullptr;
    }
}

int32_t LoweredBefore(const char *path) {
    return lowered.text ? NotedOutcome({lowered.text, lowered.textSize}, path) : 0;
}

bool NoteLowered(const char *path, int32_t outcome) {
    if (!lowered.usable) return false;
    if (lowered.file == INVALID_HANDLE_VALUE && !BeginNote()) {
        CloseLoweredCounters();
        lowered.usable = false;  // not tried again for every later counter
        return false;
    }
    char line[PATH_SIZE + 8];
    return FormatText(line, sizeof line, "%d %s\r\n", static_cast<int>(outcome), path) && WriteAll(line) &&
           FlushFileBuffers(lowered.file);
}

void CloseLoweredCounters() {
    if (lowered.file != INVALID_HANDLE_VALUE) CloseHandle(lowered.file);
    lowered.file = INVALID_HANDLE_VALUE;
    free(lowered.text);
    lowered.text = nullptr;
    lowered.textSize = 0;
}

void DropLoweredCounters() {
    CloseLoweredCounters();
    if (lowered.usable) GateDeleteFile(lowered.notePath);  // a note left behind is stale by the log's stamp
}
