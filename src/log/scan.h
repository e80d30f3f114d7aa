// What the parts of the install log reader share: the reader's state and its line helpers.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "base/platform.h"
#include "base/sizes.h"
#include "base/text.h"
#include "log/model.h"


// The keywords of the install log's lines, each written once: the reader's dispatch table, its
// records and their follow-up lines all use these.
namespace keyword {
constexpr std::string_view sectionMark = "*** ";
constexpr std::string_view title = "Title:";
constexpr std::string_view fileCopy = "File Copy: ";
constexpr std::string_view shellLink = "Shell Link: ";
constexpr std::string_view fileOverwrite = "File Overwrite: ";
constexpr std::string_view fileEdit = "File Edit: ";
constexpr std::string_view backupCopy = "Backup Copy: ";
constexpr std::string_view createService = "Create Service: ";
constexpr std::string_view addDevice = "Add Device: ";
constexpr std::string_view selfRegister = "Self-Register: ";
constexpr std::string_view iniNew = "INI New: ";
constexpr std::string_view iniFile = "INI File: ";
constexpr std::string_view iniSect = "INI Sect: ";
constexpr std::string_view iniItem = "INI Item: ";
constexpr std::string_view iniVal = "INI Val: ";
constexpr std::string_view iniOld = "INI Old: ";
constexpr std::string_view iniAny = "INI ";
constexpr std::string_view executePath = "Execute Path: ";
constexpr std::string_view executeProgram = "Execute Program: ";
constexpr std::string_view executeName = "Execute Name: ";
constexpr std::string_view iconGroup = "Icon Group: ";
constexpr std::string_view iconName = "Icon Name: ";
constexpr std::string_view iconCmd = "Icon Cmd: ";
constexpr std::string_view subSystem = "SubSystem: B";  // the B belongs to the value
constexpr std::string_view madeDir = "Made Dir: ";
constexpr std::string_view fileTree = "File Tree: ";
constexpr std::string_view regTree = "RegDB Tree: ";
constexpr std::string_view regKey = "RegDB Key: ";
constexpr std::string_view regVal = "RegDB Val: ";
constexpr std::string_view regName = "RegDB Name: ";
constexpr std::string_view regType = "RegDB Type: ";
constexpr std::string_view regRoot = "RegDB Root: ";
constexpr std::string_view regOld = "RegDB Old: ";
}  // namespace keyword

// The follow-up lines: each is read only by the record before it, in that record's order.
constexpr std::string_view kFollowUpKeywords[] = {
    keyword::backupCopy, keyword::iniSect,  keyword::iniItem, keyword::iniVal,   keyword::iniOld,
    keyword::regVal,     keyword::regName,  keyword::regType, keyword::regRoot,  keyword::regOld,
    keyword::iconName,   keyword::iconCmd,  keyword::executeName,
};

// RecordKeyword - the keyword of record i of the reader's dispatch table, in the order in which
// they are tested; empty past the table's end.
std::string_view RecordKeyword(size_t i);

// The line buffer holds the longest value line whose field can hold its value: one old registry
// string, which leaves room in its 2048 bytes for its terminator and the closing empty string.
// A longer line is cut, and a record with a cut line is left out.
enum : size_t { LOG_LINE_SIZE = OLD_VALUE_SIZE + 16 };
static_assert(LOG_LINE_SIZE > keyword::regOld.size() + OLD_VALUE_SIZE - 2, "an old registry string fits the line");
static_assert(LOG_LINE_SIZE > keyword::executeProgram.size() + PATH_SIZE, "every path value fits the line");

struct LogScan {
    HFILE file;
    char line[LOG_LINE_SIZE];
    int32_t lineCut;        // the line was longer than the buffer: its record is left out
    int32_t lineJoined;     // the line was two or more lines ended by LF alone
    bool endOfLog;          // the last read reached the end of the file
    bool lookAhead;         // the line in `line` has still to be examined by the main loop
    bool sectionIsAnsi;
    bool rightsChecked;
    bool nonSystemMarker;
    bool counterIgnoredMarker;
    bool driveARemovable;
    bool driveBRemovable;
    char windowsDirectory[MAX_PATH];
    char systemDirectory[MAX_PATH];
    char win32sDirectory[MAX_PATH];
    char *logDirectory;     // the caller's TEXT_SIZE buffer
    // The record being read, for the note of a record left out.
    std::string_view recordKeyword;
    int32_t recordOffset;   // byte offset of its first line
    bool recordLeftOut;     // already noted
    bool sectionTitled;     // the section's title line was read
    bool refused;           // the log is not read as its author meant: refused
};

// NextLogLine - reads the next non-empty line into scan.line; false at the end of the log, where
// the line is empty.
bool NextLogLine(LogScan &scan);

// LineIs - whether the line begins with keyword (letter case ignored), cut or not: a record that
// finds its line cut leaves itself out (TakeValue).
bool LineIs(const LogScan &scan, std::string_view keyword);

// FollowUpIs - LineIs for a record's follow-up line. A line that holds a follow-up keyword after
// blanks is no follow-up, yet its author meant it as one: the record is left out rather than read
// without it (a changed value would become a created one, an old root the classes root).
bool FollowUpIs(LogScan &scan, std::string_view keyword);

// LeaveOut - notes that the record being read is left out, and why (once per record); false.
bool LeaveOut(LogScan &scan, const char *reason);

// TakeValue - copies the value after keyword into field (size bytes). False, with the record left
// out, when the line was cut or the value does not fit: a value cut short names something else.
bool TakeValue(LogScan &scan, std::string_view keyword, char *field, size_t size);
template <size_t N> bool TakeValue(LogScan &scan, std::string_view keyword, char (&field)[N]) {
    return TakeValue(scan, keyword, field, N);
}

// LineWhole - whether the line was read whole, as one line of the log; leaves the record out when
// it was not (a line that holds lines ended by LF alone also leaves the log in place).
bool LineWhole(LogScan &scan);

// Reasons for leaving a record out.
extern const char kValueTooLong[];
extern const char kLineTooLong[];
extern const char kWholeRoot[];
extern const char kOldValueTooLong[];
extern const char kNotAbsolute[];
extern const char kListFull[];
extern const char kReadStopped[];

// IsAbsolutePath - whether path names its place whatever the current directory is: a network path
// ("\\server\...") or a drive letter followed by ":\" (either slash: the system takes both).
bool IsAbsolutePath(const char *path);
extern const char kSharedPlace[];
extern const char kSharedKey[];
extern const char kDeviceNamespace[];
extern const char kFileGone[];
extern const char kRemovableDrive[];
extern const char kOverwriteNotCounted[];
extern const char kEditWithoutBackup[];
extern const char kEntryWithoutValue[];
extern const char kNotAbsoluteFolder[];
extern const char kWildcardFolder[];
extern const char kIndentedFollowUp[];
extern const char kJoinedLines[];
extern const char kCodeNotNumber[];
extern const char kUnknownRoot[];
extern const char kUnknownType[];
extern const char kNotDword[];
extern const char kNotBinary[];
extern const char kBackupOfAnother[];
extern const char kSelfRegisterWithoutFile[];

// LeaveOutMissing - leaves the record out because the follow-up line with keyword is not where the
// record expects it (that line is then read as a line of its own); false.
bool LeaveOutMissing(LogScan &scan, std::string_view keyword);

// ValueAt - the rest of the line from offset on; empty when the line is shorter.
const char *ValueAt(const LogScan &scan, size_t offset);

// CurrentSection - the number of the section being read.
inline uint16_t CurrentSection() { return readerResults.sectionCount; }

// KeepForMainLoop - leaves the line in the buffer to the main loop (a look-ahead line).
inline void KeepForMainLoop(LogScan &scan) { scan.lookAhead = true; }

// OnRemovableDrive - whether path begins with A: or B: and that drive is removable.
bool OnRemovableDrive(const LogScan &scan, const char *path);

// ConvertIfOem - converts a stored text from the OEM character set when the section is OEM.
void ConvertIfOem(const LogScan &scan, char *text);

// FindItem - the first record of list that matches, or null.
template <typename Item, typename Match> Item *FindItem(const ItemList<Item> &list, Match matches) {
    for (int32_t i = 0; i < list.count; i++) {
        if (matches(*list.items[i])) return list.items[i];
    }
    return nullptr;
}

// FindOrAppend - the first record of list that matches, or else a zero-filled record appended to
// it (null when the list is full); isNew tells which.
template <typename Item> struct Found {
    Item *item;
    bool isNew;
};
template <typename Item, typename Match> Found<Item> FindOrAppend(ItemList<Item> &list, Match matches) {
    if (Item *item = FindItem(list, matches)) return {item, false};
    return {AppendItem(list), true};
}

// PathIndex - the digests of a list's record keys (NoCaseDigest of the path, or KeyDigest of the
// fields that tell its records apart), one per record in the list's order, kept while the log is
// read: a repeat search compares in full only the records whose digest is the key's or that have
// none. Records appended to the list without it get none.
struct PathIndex {
    uint32_t digests[ITEM_CAPACITY];
    int32_t count;
};

// KeyDigest - the digest of a key made of texts (compared with EqualsNoCase) and numbers (compared
// exactly): two keys that are equal have the same digest. 0 when a text has no digest
// (NoCaseDigest): such a key is compared in full with every other.
uint32_t KeyDigest(std::initializer_list<std::string_view> texts, std::initializer_list<int32_t> numbers = {});

// SyncIndex - brings index up to the list: records appended without it get no digest, and an index
// longer than its list (the list was emptied since) is cut back.
template <typename Item> void SyncIndex(const ItemList<Item> &list, PathIndex &index) {
    if (index.count > list.count) index.count = list.count;
    while (index.count < list.count) index.digests[index.count++] = 0;
}

// MayMatch - whether record i of an index may hold the key with this digest: the digests agree, or
// one of them is missing.
inline bool MayMatch(const PathIndex &index, int32_t i, uint32_t digest) {
    uint32_t known = index.digests[i];
    return !digest || !known || known == digest;
}

// FindIndexed - FindItem through the list's index: matches is asked only where MayMatch holds.
template <typename Item, typename Match>
Item *FindIndexed(ItemList<Item> &list, PathIndex &index, uint32_t digest, Match matches) {
    SyncIndex(list, index);
    for (int32_t i = 0; i < list.count; i++) {
        if (MayMatch(index, i, digest) && matches(*list.items[i])) return list.items[i];
    }
    return nullptr;
}

// AppendIndexed - AppendItem, noting the new record's digest in the list's index.
template <typename Item> Item *AppendIndexed(ItemList<Item> &list, PathIndex &index, uint32_t digest) {
    SyncIndex(list, index);
    Item *item = AppendItem(list);
    if (item) index.digests[index.count++] = digest;
    return item;
}

// FindOrAppendIndexed - FindOrAppend through the list's index; the key's digest is digest.
template <typename Item, typename Match>
Found<Item> FindOrAppendIndexed(ItemList<Item> &list, PathIndex &index, uint32_t digest, Match matches) {
    if (Item *item = FindIndexed(list, index, digest, matches)) return {item, false};
    return {AppendIndexed(list, index, digest), true};
}

// FindOrAppendPath - FindOrAppend for the record whose path is path (compared with EqualsNoCase),
// through the list's index.
template <typename Item> Found<Item> FindOrAppendPath(ItemList<Item> &list, PathIndex &index, const char *path) {
    return FindOrAppendIndexed(list, index, NoCaseDigest(path),
                               [path](const Item &item) { return EqualsNoCase(item.path, path); });
}

// MarkMatchingFiles - sets field to the current section in every record of the private and system
// file lists whose path is path (compared with EqualsNoCase), found through their indexes.
void MarkMatchingFiles(const char *path, InstallIndex FileItem::*field);

// The indexes of the lists while the log is read (search.cpp); ForgetReaderIndexes empties them
// before a read.
struct ReaderIndexes {
    PathIndex privateFiles, systemFiles, editedFiles, iniFiles, iniEdits, regTrees, regKeys, regEdits, icons,
        programs, services;
};
extern ReaderIndexes readerIndexes;
void ForgetReaderIndexes();

// FindOrAppendDirectory - the first record of DirectoryList whose path and path (both ending in a
// backslash) agree over the shorter of the two, one containing the other (compared with
// EqualsNoCase); or a record appended. Searched through the digests of the records' paths and of
// their leading folders.
Found<DirectoryItem> FindOrAppendDirectory(const char *path);

// FindOrAppendSameDirectory - the first record of DirectoryList whose path is path, or a record
// appended.
Found<DirectoryItem> FindOrAppendSameDirectory(const char *path);

// DirectoryPathChanged - notes that the path of a record of DirectoryList was changed (cut to the
// folder that contains it), so that its digests follow.
void DirectoryPathChanged(const DirectoryItem *item);

// ReadDecimal - a signed decimal value: blanks, an optional sign, digits; no digits gives 0.
int32_t ReadDecimal(const char *text);

// The records, one file per family; each starts with its keyword line in scan.line and leaves
// either a consumed line or a look-ahead line behind.
// Files (file_records.cpp); PrepareFileRecords before a read, FinishFileRecords after it.
void ReadInstalledFile(LogScan &scan);
void ReadEditedFile(LogScan &scan);
void ReadDeviceRecord(LogScan &scan);
void ReadSelfRegisterRecord(LogScan &scan);
void PrepareFileRecords(const LogScan &scan);
void FinishFileRecords();
// Folders (folder_records.cpp).
void ReadMadeDir(LogScan &scan);
void ReadFileTree(LogScan &scan);
// INI files and entries (ini_records.cpp).
void ReadIniNewRecord(LogScan &scan);
void ReadIniFileRecord(LogScan &scan);
// The registry (registry_records.cpp).
void ReadRegTreeRecord(LogScan &scan);
void ReadRegKeyRecord(LogScan &scan);
// SettleValueRecords - after the read: drops every created value that a section records as changed
// (with its old value: it was there before the first installation), and orders the records of one
// value changed under several type codes so that the earliest section's is restored last.
void SettleValueRecords();
// Icons, programs to run, services, the database sub-system (program_records.cpp).
void ReadIconRecord(LogScan &scan);
void ReadProgramRecord(LogScan &scan);
void ReadServiceRecord(LogScan &scan);
void ReadSubSystemRecord(LogScan &scan);
