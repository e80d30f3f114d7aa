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
    bool usable;       // the note's path fits and it could be opened
    char logPath[PATH_SIZE];
    char stamp[48];    // the log's content stamp as this run found it
    bool exact;        // the note read was stamped for the log as it stands, not a shorter one
    char *text;        // the note as read, when it belongs to the log as it stands
    DWORD textSize;
    HANDLE file;       // the note, held from the run's start to its end: no other run works on the log
    bool begun;        // this run's lines may be appended (the stamp is the log's as it stands)
    bool cut;          // the note holds only a rollback's cut of the log: it goes at the run's end
};
LoweredState lowered = {{0}, false, {0}, {0}, false, nullptr, 0, INVALID_HANDLE_VALUE, false, false};

// The whole note through file, or nothing when it cannot be read whole.
void ReadNote(HANDLE file) {
    DWORD size = GetFileSize(file, nullptr);
    DWORD read = 0;
    char *text = size != INVALID_FILE_SIZE && size <= kLargestNote ? static_cast<char *>(malloc(size + 1)) : nullptr;
    if (text && SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && ReadFile(file, text, size, &read, nullptr) &&
        read == size) {
        lowered.text = text;
        lowered.textSize = size;
    } else {
        free(text);
    }
}

// The note as another program may read it while a run holds it (kuninst-log's preview).
void ReadNoteAlongside() {
    HANDLE file = CreateFileA(lowered.notePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;  // no note: no earlier run lowered anything
    ReadNote(file);
    CloseHandle(file);
}

bool WriteAll(const char *text) {
    DWORD length = static_cast<DWORD>(strlen(text));
    DWORD written = 0;
    return WriteFile(lowered.file, text, length, &written, nullptr) && written == length;
}

// Makes the held note ready for this run's lines: the one read is continued, a stale or empty one
// is begun anew, headed by the log's stamp.
bool BeginNote() {
    if (lowered.text) {
        if (SetFilePointer(lowered.file, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER) return false;
        // A line cut short by a stopped run is ended, so that the next one stands on its own.
        return lowered.textSize == 0 || lowered.text[lowered.textSize - 1] == '\n' || WriteAll("\r\n");
    }
    return GateEmptyFile(lowered.file) && WriteAll(lowered.stamp) && WriteAll("\r\n");
}

// The digest of the first size bytes of the log at path; false when it is shorter or cannot be read.
bool DigestLog(const char *path, uint32_t size, uint32_t &digest) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    digest = kLogDigestStart;
    uint32_t left = size;
    char chunk[8192];
    while (left > 0) {
        DWORD got = 0;
        DWORD want = left < sizeof chunk ? left : static_cast<DWORD>(sizeof chunk);
        if (!ReadFile(file, chunk, want, &got, nullptr) || got == 0) break;
        digest = LogDigest(digest, chunk, got);
        left -= got;
    }
    CloseHandle(file);
    return left == 0;
}

// The stamp an earlier version gave a log: its size and last-write time.
void TimeStampOf(const char *logPath, char (&stamp)[48]) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(logPath, GetFileExInfoStandard, &data)) ZeroMemory(&data, sizeof data);
    FormatText(stamp, sizeof stamp, "%lu %lu %lu", static_cast<unsigned long>(data.nFileSizeLow),
               static_cast<unsigned long>(data.ftLastWriteTime.dwHighDateTime),
               static_cast<unsigned long>(data.ftLastWriteTime.dwLowDateTime));
}

// The log's content stamp as it stands, into stamp (a log that cannot be read is stamped as empty).
void StampLog(const char *logPath) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    uint32_t size = GetFileAttributesExA(logPath, GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
    uint32_t digest = kLogDigestStart;
    if (!DigestLog(logPath, size, digest)) size = 0, digest = kLogDigestStart;
    FormatText(lowered.stamp, sizeof lowered.stamp, "%lu %x", static_cast<unsigned long>(size),
               static_cast<unsigned>(digest));
}

// The log's stamp and the note's path for logPath; false when the path does not fit.
bool NameNote(const char *logPath) {
    CloseLoweredCounters();
    StampLog(logPath);
    return CopyText(lowered.logPath, logPath) && CopyText(lowered.notePath, logPath) &&
           AppendText(lowered.notePath, kNoteSuffix);
}

// Appends a whole line to the held note, begun first when this run has not written to it yet, and
// writes it through to the disk.
bool NoteLine(const char *line) {
    if (!lowered.usable || lowered.file == INVALID_HANDLE_VALUE) return false;
    if (!lowered.begun && !BeginNote()) {
        lowered.usable = false;  // not tried again for every later line
        return false;
    }
    lowered.begun = true;
    return WriteAll(line) && FlushFileBuffers(lowered.file);
}

// Whether a note's stamp is that of the log as it now begins: stamped for the log as it stands
// (exact), or for the bytes it still begins with (a section appended since).
bool StampFits(std::string_view noted, bool &exact) {
    exact = noted == lowered.stamp;
    if (exact) return true;
    uint32_t size = 0, digest = 0, found = 0;
    if (ParseContentStamp(noted, size, digest)) return DigestLog(lowered.logPath, size, found) && found == digest;
    char old[48];
    TimeStampOf(lowered.logPath, old);
    exact = noted == old;
    return exact;
}

// Keeps the note's text only when it belongs to the log as it stands.
void DropStaleText() {
    if (lowered.text && !StampFits(NoteStampOf({lowered.text, lowered.textSize}), lowered.exact)) {
        free(lowered.text);  // begun for another log, or for this one before it was cut
        lowered.text = nullptr;
        lowered.textSize = 0;
    }
}

}  // namespace

NoteHold HoldLoweredCounters(const char *logPath) {
    char notePath[PATH_SIZE];
    bool fits = CopyText(notePath, logPath) && AppendText(notePath, kNoteSuffix);
    if (fits && lowered.file != INVALID_HANDLE_VALUE && EqualsNoCase(notePath, lowered.notePath)) return NOTE_HELD;
    lowered.usable = NameNote(logPath);
    if (!lowered.usable) return NOTE_NOT_HELD;
    lowered.file = GateOpenNote(lowered.notePath);
    if (lowered.file == INVALID_HANDLE_VALUE) {
        lowered.usable = false;
        // Only a live run holds the note this way; a run that ended, however, left it free.
        return GetLastError() == ERROR_SHARING_VIOLATION ? NOTE_HELD_ELSEWHERE : NOTE_NOT_HELD;
    }
    ReadNote(lowered.file);
    DropStaleText();
    return NOTE_HELD;
}

void OpenLoweredCounters(const char *logPath) {
    lowered.usable = NameNote(logPath);
    if (!lowered.usable) return;
    ReadNoteAlongside();
    DropStaleText();
    lowered.usable = false;  // read only: nothing is noted through it
}

int32_t LoweredBefore(const char *path) {
    return lowered.text ? NotedOutcome({lowered.text, lowered.textSize}, path) : 0;
}

bool NoteLowered(const char *path, int32_t outcome) {
    char line[PATH_SIZE + 8];
    return FormatText(line, sizeof line, "%d %s\r\n", static_cast<int>(outcome), path) && NoteLine(line);
}

bool DoneBefore(char kind, const char *key) {
    return lowered.text && NotedAction({lowered.text, lowered.textSize}, kind, key);
}

void EachOpenActionBefore(char kind, char closedBy, void (*each)(std::string_view key)) {
    if (lowered.text) EachOpenAction({lowered.text, lowered.textSize}, kind, closedBy, each);
}

bool NoteAction(char kind, const char *key) {
    const char letter[] = {kind, '\0'};
    char line[LONG_TEXT_SIZE + 8];
    return FormatText(line, sizeof line, "%s %s\r\n", letter, key) && NoteLine(line);
}

void NoteLogCut(const char *logPath) {
    if (lowered.file == INVALID_HANDLE_VALUE) return;
    free(lowered.text);  // what the note held belongs to the log before the cut
    lowered.text = nullptr;
    lowered.textSize = 0;
    lowered.begun = false;
    StampLog(logPath);
    lowered.cut = NoteAction(ACTION_CUT, "rollback");
}

bool CutByRollbackBefore(bool rollback) {
    // Only for the cut log as it stands: one that has grown since holds an installation to roll back.
    if (!DoneBefore(ACTION_CUT, "rollback")) return false;
    if (!lowered.exact) return false;
    if (rollback) return true;
    free(lowered.text);
    lowered.text = nullptr;
    lowered.textSize = 0;
    if (lowered.file != INVALID_HANDLE_VALUE) GateEmptyFile(lowered.file);
    return false;
}

void CloseLoweredCounters() {
    bool empty = lowered.file != INVALID_HANDLE_VALUE && (lowered.cut || GetFileSize(lowered.file, nullptr) == 0);
    lowered.cut = false;
    if (lowered.file != INVALID_HANDLE_VALUE) CloseHandle(lowered.file);
    lowered.file = INVALID_HANDLE_VALUE;
    // A note this run opened and never wrote to holds nothing for a later run.
    if (empty) GateDeleteFile(lowered.notePath);
    free(lowered.text);
    lowered.text = nullptr;
    lowered.textSize = 0;
    lowered.begun = false;
}

void DropLoweredCounters() {
    bool held = lowered.file != INVALID_HANDLE_VALUE;
    CloseLoweredCounters();
    if (held) GateDeleteFile(lowered.notePath);  // a note left behind is stale by the log's stamp
}
