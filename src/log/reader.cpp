// The install log reader: sections, header, markers, the record dispatch, and the records about
// files and directories. The configuration records are in config.cpp.
#include "log/reader.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/paths.h"
#include "base/places.h"
#include "log/linereader.h"
#include "log/model.h"
#include "log/scan.h"
#include "base/runstate.h"
#include "base/messages.h"
#include "base/text.h"

const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

namespace {
constexpr DWORD kRightsCheckAccess = 0xE0000000;  // GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE

struct HeaderKey {
    std::string_view key;
    char (LogHeader::*field)[HEADER_TEXT_SIZE];
};
constexpr HeaderKey kHeaderKeys[] = {
    {"Uninstall MIF: ", &LogHeader::mifPath},
    {"Manufacturer: ", &LogHeader::manufacturer},
    {"Product: ", &LogHeader::product},
    {"Version Number: ", &LogHeader::versionNumber},
    {"Serial Number: ", &LogHeader::serialNumber},
};
}  // namespace

// ---------------------------------------------------------------------------------------------
// Line helpers shared with config.cpp

bool NextLogLine(LogScan &scan) {
    scan.endOfLog = ReadLine(scan.line, sizeof scan.line, scan.file, 0) == 0;
    scan.lineCut = lineReader.lineCut;
    return scan.line[0] != '\0';
}

bool LineIs(const LogScan &scan, std::string_view keyword) { return StartsWithNoCase(scan.line, keyword); }

const char kValueTooLong[] = "a value is too long for its field";
const char kLineTooLong[] = "a line is too long for the line buffer";
const char kWholeRoot[] = "the tree key is empty or begins with a backslash: it names a whole root";
const char kOldValueTooLong[] = "the old value strings are too long for their 2048 bytes";
const char kNotAbsolute[] = "the path is not absolute: it would name a place under the current directory";
const char kListFull[] = "its list is full (4096 records): the log is kept for what stays undone";
const char kReadStopped[] = "a line begins with a NUL byte: the log is read no further and is kept";

bool IsAbsolutePath(const char *path) {
    auto separator = [](char c) { return c == '\\' || c == '/'; };  // the system takes either
    if (separator(path[0]) && separator(path[1])) return true;
    char letter = static_cast<char>(path[0] | 0x20);
    return letter >= 'a' && letter <= 'z' && path[1] == ':' && separator(path[2]);
}
const char kSharedPlace[] = "a place all programs share: a root, a system or shell folder, or a parent of one";
const char kSharedKey[] = "a registry key all programs share: a whole root, a top key or a shared key";
const char kDeviceNamespace[] = "a path in the device namespace (\\\\.\\ or \\\\?\\): it names no place to remove";
const char kFileGone[] = "the file does not exist on this machine";
const char kRemovableDrive[] = "the path is on a removable drive A: or B:";
const char kOverwriteNotCounted[] = "an overwritten file without a backup that no shared counter names: it stays";
const char kEditWithoutBackup[] = "an edited file without its Backup Copy line";
const char kEntryWithoutValue[] = "the INI entry has no value on this machine (or its file is gone)";
const char kNotAbsoluteFolder[] = "the folder is not an absolute path (C:\\... or \\\\server\\...) or is a bare drive";
const char kWildcardFolder[] = "the folder holds a wildcard (* or ?): it names no single folder to remove";

namespace {
// The reasons for a missing follow-up line, one per line a record requires.
struct MissingLine {
    std::string_view keyword;
    const char *reason;
};
constexpr MissingLine kMissingLines[] = {
    {keyword::iniFile, "the INI File line is missing"},
    {keyword::iniSect, "the INI Sect line is missing"},
    {keyword::iniItem, "the INI Item line is missing"},
    {keyword::iniVal, "the INI Val line is missing"},
    {keyword::regVal, "the RegDB Val line is missing"},
    {keyword::iconName, "the Icon Name line is missing"},
    {keyword::iconCmd, "the Icon Cmd line is missing"},
};
}  // namespace

bool LeaveOutMissing(LogScan &scan, std::string_view keyword) {
    for (const MissingLine &line : kMissingLines) {
        if (line.keyword == keyword) return LeaveOut(scan, line.reason);
    }
    return LeaveOut(scan, "a follow-up line is missing");
}

void (*leftOutRecordNote)(const LeftOutRecord &record);

bool LeaveOut(LogScan &scan, const char *reason) {
    if (scan.recordLeftOut) return false;
    scan.recordLeftOut = true;
    if (leftOutRecordNote) leftOutRecordNote(LeftOutRecord{scan.recordOffset, scan.recordKeyword, reason, lineReader.lineStart});
    return false;
}

bool LineWhole(LogScan &scan) { return !scan.lineCut || LeaveOut(scan, kLineTooLong); }

bool TakeValue(LogScan &scan, std::string_view keyword, char *field, size_t size) {
    // A cut value would name another file, key or entry: never act on it.
    if (!LineWhole(scan)) return false;
    return CopyText(field, size, ValueAt(scan, keyword.size())) || LeaveOut(scan, kValueTooLong);
}

const char *ValueAt(const LogScan &scan, size_t offset) {
    size_t length = strlen(scan.line);
    return offset <= length ? scan.line + offset : scan.line + length;
}

uint16_t CurrentSection() { return readerResults.sectionCount; }

bool OnRemovableDrive(const LogScan &scan, const char *path) {
    if (StartsWithNoCase(path, "A:")) return scan.driveARemovable;
    if (StartsWithNoCase(path, "B:")) return scan.driveBRemovable;
    return false;
}

void ConvertIfOem(const LogScan &scan, char *text) {
    if (!scan.sectionIsAnsi) OemToCharA(text, text);
}

int32_t ReadDecimal(const char *text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) text++;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') text++;
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        if (value <= INT32_MAX) value = value * 10 + (*text - '0');  // saturates, never overflows
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// ---------------------------------------------------------------------------------------------
// Failures

void (*shownNote)(bool box, const char *text, const char *caption);

// Tells the user why the log cannot be used; the caption is a message id too. A silent run shows
// nothing: nobody may be there to answer, and the exit code says it.
static void ReportFailure(UINT messageId, UINT captionId) {
    if (runState.silent) return;
    char text[TEXT_SIZE];
    char caption[TEXT_SIZE];
    LoadMessageText(runState.instance, static_cast<int>(messageId), text, sizeof text);
    LoadMessageText(runState.instance, static_cast<int>(captionId), caption, sizeof caption);
    if (shownNote) shownNote(true, text, caption);
    MessageBoxA(runState.mainWindow, text, caption, MB_OK);
}

void ReportCannotOpenLog() { ReportFailure(MSG_CANNOT_OPEN, MSG_PRODUCT_NAME); }

void ReportAlreadyRunning() { ReportFailure(MSG_ALREADY_RUNNING, MSG_PRODUCT_NAME); }

// ---------------------------------------------------------------------------------------------
// Preparation

// The directory of a full path with a backslash appended, or false when there is none.
static bool DirectoryOf(const char *path, char *directory, size_t size) {
    const char *name = FileNamePart(path);
    if (name == path) return false;
    return CopyText(directory, size, std::string_view(path, static_cast<size_t>(name - path)));
}

// logDirectory starts as the log's own directory in short form.
static void PrepareLogDirectory(const char *logPath, char *logDirectory) {
    logDirectory[0] = '\0';
    if (!DirectoryOf(logPath, logDirectory, TEXT_SIZE)) return;
    size_t length = strlen(logDirectory);
    // A log in a drive's root: the bare drive "C:" would be taken as a relative name, so the
    // root itself (with its backslash) is the log's directory.
    if (length == 3 && logDirectory[1] == ':') return;
    logDirectory[length - 1] = '\0';
    NormalizePath(logDirectory, TEXT_SIZE, false);
    AppendText(logDirectory, TEXT_SIZE, "\\");
}

// The Windows or system directory, with or without a trailing backslash.
static void QueryDirectory(bool system, char (&directory)[MAX_PATH], bool withBackslash) {
    UINT n = system ? GetSystemDirectoryA(directory, MAX_PATH) : GetWindowsDirectoryA(directory, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) directory[0] = '\0';
    size_t length = strlen(directory);
    if (withBackslash && (length == 0 || directory[length - 1] != '\\')) AppendText(directory, "\\");
}

// The log's own directory is offered for removal unless it is a root, the Windows or system
// directory, or one of their ancestors.
static void AddOwnDirectory(const char *logPath) {
    char own[TEXT_SIZE];
    if (!CopyText(own, logPath)) return;
    NormalizePath(own, sizeof own, true);
    char *name = FileNamePart(own);
    *name = '\0';
    size_t length = strlen(own);
    // A relative directory would be taken under the drive's root, where the uninstall runs.
    if (length <= 3 || !IsAbsolutePath(own)) return;
    char systemDir[MAX_PATH];
    char windowsDir[MAX_PATH];
    QueryDirectory(true, systemDir, true);
    QueryDirectory(false, windowsDir, true);
    if (StartsWithNoCase(systemDir, own) || StartsWithNoCase(windowsDir, own)) return;
    DirectoryItem *item = AppendItem(DirectoryList);
    if (!item) return;
    CopyText(item->path, own);
    item->index = OWN_DIRECTORY_INDEX;
}

// The last folder compared by what it is with the Windows, system and WIN32S folders, and the answer.
static struct {
    FolderIdentity known[3];  // of the Windows, system and WIN32S folders that are there
    int knownCount;
    char folder[TEXT_SIZE];
    bool system;
} systemByIdentity;

static void Prepare(LogScan &scan, const char *logPath) {
    ForgetReaderIndexes();
    systemByIdentity.folder[0] = '\0';  // the folders may have changed since the last read
    PrepareLogDirectory(logPath, scan.logDirectory);
    scan.driveARemovable = GetDriveTypeA("A:\\") == DRIVE_REMOVABLE;
    scan.driveBRemovable = GetDriveTypeA("B:\\") == DRIVE_REMOVABLE;
    AddOwnDirectory(logPath);
    QueryDirectory(false, scan.windowsDirectory, false);
    QueryDirectory(true, scan.systemDirectory, false);
    CopyText(scan.win32sDirectory, scan.systemDirectory);
    AppendText(scan.win32sDirectory, "\\WIN32S");
    CopyText(readerResults.systemDirectory, PATH_SIZE, scan.systemDirectory);
    systemByIdentity.knownCount = 0;
    for (const char *known : {scan.windowsDirectory, scan.systemDirectory, scan.win32sDirectory})
        if (known[0] && ReadFolderIdentity(known, systemByIdentity.known[systemByIdentity.knownCount]) == IDENTITY_READ)
            systemByIdentity.knownCount++;
}

// ---------------------------------------------------------------------------------------------
// First section and title

// The product title: the title text without a trailing " INSTALLATION" or " INSTALL".
static void TakeTitle(const LogScan &scan) {
    char *title = logHeader.productTitle;
    CopyText(title, TEXT_SIZE, ValueAt(scan, keyword::title.size() + 1));
    size_t length = strlen(title);
    constexpr std::string_view kInstallation = " INSTALLATION";
    constexpr std::string_view kInstall = " INSTALL";
    if (length > kInstallation.size() && EqualsNoCase(title + length - kInstallation.size(), kInstallation)) {
        length -= kInstallation.size();
        title[length] = '\0';
    }
    if (length > kInstall.size() && EqualsNoCase(title + length - kInstall.size(), kInstall)) {
        length -= kInstall.size();
        title[length] = '\0';
    }
}

static void SetCaption() {
    if (runState.windowTitle) return;  // the command line's title stays
    char uninstall[TEXT_SIZE];
    char caption[TEXT_SIZE + TEXT_SIZE];
    LoadMessageText(runState.instance, MSG_UNINSTALL, uninstall, sizeof uninstall);
    FormatText(caption, sizeof caption, "%s %s", uninstall, logHeader.productTitle);
    if (shownNote) shownNote(false, caption, caption);
    SetWindowTextA(runState.mainWindow, caption);
}

// Counts a section; its character set is given by the fifth character of its line.
static void OpenSection(LogScan &scan) {
    // Beyond 65535 sections the count stays at the last number rather than wrapping to 0, which
    // would make every later record unusable.
    if (readerResults.sectionCount < UINT16_MAX) readerResults.sectionCount++;
    scan.sectionIsAnsi = strlen(scan.line) > 4 && scan.line[4] == ' ';
}

// The first line must open a section; records start after the "Title:" line. Returns false when
// the log is not an install log.
static bool ReadFirstSection(LogScan &scan) {
    NextLogLine(scan);
    OpenSection(scan);
    if (strncmp(scan.line, keyword::sectionMark.data(), keyword::sectionMark.size()) != 0) return false;
    do {
        if (!NextLogLine(scan)) return false;
    } while (strncmp(scan.line, keyword::title.data(), keyword::title.size()) != 0);
    TakeTitle(scan);
    SetCaption();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Section, header and rights

// Returns false when the administrator-rights check failed (already reported).
static bool ExamineSectionAndHeader(LogScan &scan) {
    if (StartsWithNoCase(scan.line, keyword::sectionMark)) {
        OpenSection(scan);
        readerResults.lastSectionOffset = lineReader.lineStart;
    } else if (!scan.lineCut) {
        for (const HeaderKey &header : kHeaderKeys) {
            if (!StartsWithNoCase(scan.line, header.key)) continue;
            CopyText(logHeader.*header.field, scan.line + header.key.size());
            break;
        }
    }
    if (!EqualsNoCase(scan.line, "User Rights: Admin")) return true;
    if (runState.platform != PLATFORM_NT || scan.rightsChecked) return true;
    scan.rightsChecked = true;
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, kRightsCheckAccess);
    if (!manager) {
        ReportFailure(MSG_ADMIN_RIGHTS, MSG_UNINSTALL);
        return false;
    }
    CloseServiceHandle(manager);
    return true;
}

// Marker lines qualify the record on the line after them. Returns false when the line after a
// marker opens a section: it is then examined as a section line, and the markers lapse.
static bool ReadMarkers(LogScan &scan) {
    scan.nonSystemMarker = EqualsNoCase(scan.line, "Non-System File:");
    if (scan.nonSystemMarker) NextLogLine(scan);
    scan.counterIgnoredMarker = EqualsNoCase(scan.line, "Shared DLL counter ignored:");
    if (scan.counterIgnoredMarker) NextLogLine(scan);
    if ((scan.nonSystemMarker || scan.counterIgnoredMarker) && StartsWithNoCase(scan.line, keyword::sectionMark)) {
        // Skipping it would lose a section: the later records would take the wrong index and a
        // rollback would cut the log at the wrong place.
        scan.lookAhead = true;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Installed, edited, device and self-registration records

// The optional "Backup Copy: " line after a file record; an empty path when it is not there.
// Returns whether the line names a backup: one too long to keep still tells that the log holds
// backups.
static bool ReadBackupLine(LogScan &scan, char (&backup)[PATH_SIZE]) {
    backup[0] = '\0';
    NextLogLine(scan);
    if (!LineIs(scan, keyword::backupCopy)) {
        scan.lookAhead = true;
        return false;
    }
    bool kept = TakeValue(scan, keyword::backupCopy, backup);
    ConvertIfOem(scan, backup);
    return !kept || backup[0] != '\0';
}

// Whether a file record's path and its backup path (when there is one) are absolute; leaves the
// record out when they are not.
static bool PathsAbsolute(LogScan &scan, const char *path, const char *backup) {
    if (IsAbsolutePath(path) && (!backup[0] || IsAbsolutePath(backup))) return true;
    return LeaveOut(scan, kNotAbsolute);
}

// Whether the file is counted under the system's SharedDLLs key.
static bool IsSharedFile(const char *path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, REGISTRY_ACCESS, &key) != ERROR_SUCCESS)
        return false;  // no key: nothing is counted as shared
    BYTE data[TEXT_SIZE];
    DWORD size = sizeof data;
    DWORD type = 0;
    bool found = RegQueryValueExA(key, path, nullptr, &type, data, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

// Whether the file lies directly in the Windows, system or WIN32S directory, however the path is
// spelled: "." and "..", "/", doubled backslashes, and short names, resolved first.
static bool IsSystemLocation(const LogScan &scan, const char *path) {
    char resolved[TEXT_SIZE];
    if (ResolvePathText(path, resolved)) path = resolved;  // a path that names no place stays as written
    const char *name = FileNamePart(path);
    if (name == path) return false;
    char folder[TEXT_SIZE];
    CopyText(folder, std::string_view(path, static_cast<size_t>(name - path - 1)));
    // Only a short name can spell a folder other than by its letters: the lookup is made then alone.
    if (strchr(folder, '~')) NormalizePath(folder, sizeof folder, true);
    std::string_view directory(folder);
    if (EqualsNoCase(directory, scan.windowsDirectory) || EqualsNoCase(directory, scan.systemDirectory) ||
        EqualsNoCase(directory, scan.win32sDirectory))
        return true;
    // Another name for one of them (another drive letter, a link on the way) is known by what the
    // folder is; the answer is kept for the folder, as a log lists a folder's files one after another.
    if (systemByIdentity.folder[0] && EqualsNoCase(directory, systemByIdentity.folder)) return systemByIdentity.system;
    char form[TEXT_SIZE];
    bool system = false;
    FolderIdentity identity;
    if (ComparablePlace(directory, form) && ReadFolderIdentity(form, identity) == IDENTITY_READ)
        for (int i = 0; i < systemByIdentity.knownCount; i++)
            if (SameIdentity(identity, systemByIdentity.known[i])) system = true;
    CopyText(systemByIdentity.folder, directory);
    systemByIdentity.system = system;
    return system;
}

// The three installed-file keywords are told apart by two letters, compared with their case: an
// upper-case S first is a shell link ("Shell Link: "), an upper-case C sixth a file copy
// ("File Copy: "); any other line is an overwrite.
enum class InstalledKind { shellLink, fileCopy, fileOverwrite };
static InstalledKind InstalledKindOf(const char *line) {
    if (line[0] == 'S') return InstalledKind::shellLink;
    if (line[5] == 'C') return InstalledKind::fileCopy;
    return InstalledKind::fileOverwrite;
}

static std::string_view InstalledKeyword(InstalledKind kind) {
    switch (kind) {
    case InstalledKind::shellLink: return keyword::shellLink;
    case InstalledKind::fileCopy: return keyword::fileCopy;
    case InstalledKind::fileOverwrite: break;
    }
    return keyword::fileOverwrite;
}

static void ReadInstalledFile(LogScan &scan) {
    InstalledKind kind = InstalledKindOf(scan.line);
    char path[PATH_SIZE];
    TakeValue(scan, InstalledKeyword(kind), path);
    ConvertIfOem(scan, path);
    bool overwriteNotShared = kind == InstalledKind::fileOverwrite;
    if (overwriteNotShared && runState.newShell && IsSharedFile(path)) overwriteNotShared = false;
    char backup[PATH_SIZE];
    if (ReadBackupLine(scan, backup)) readerResults.backupsPresent = 1;
    if (IsDeviceNamespacePath(path)) LeaveOut(scan, kDeviceNamespace);
    if (scan.recordLeftOut || !PathsAbsolute(scan, path, backup)) return;  // the file and its backup stay
    if (OnRemovableDrive(scan, path)) return (void)LeaveOut(scan, kRemovableDrive);
    if (overwriteNotShared && !backup[0]) return (void)LeaveOut(scan, kOverwriteNotCounted);
    if (!FileExists(path)) return (void)LeaveOut(scan, kFileGone);

    bool system = IsSystemLocation(scan, path);
    uint16_t section = CurrentSection();
    Found<FileItem> found = system ? FindOrAppendPath(SystemFileList, readerIndexes.systemFiles, path)
                                   : FindOrAppendPath(PrivateFileList, readerIndexes.privateFiles, path);
    FileItem *item = found.item;
    if (!item) return;  // the list is full: the log is still read
    if (!found.isNew) {
        item->copyIndex = section;
        if (!scan.counterIgnoredMarker) item->sharedCountIndex = section;
        if (backup[0]) {
            CopyText(item->backupPath, backup);
            item->backupIndex = section;
        }
        return;
    }
    CopyText(item->path, path);
    CopyText(item->backupPath, backup);
    item->selected = system && scan.nonSystemMarker ? 1 : 0;
    item->removeByDefault = !overwriteNotShared && !backup[0] ? 1 : 0;
    item->copyIndex = item->backupIndex = section;
    item->sharedCountIndex = scan.counterIgnoredMarker ? 0 : section;
}

static void ReadEditedFile(LogScan &scan) {
    char path[PATH_SIZE];
    TakeValue(scan, keyword::fileEdit, path);
    ConvertIfOem(scan, path);
    char backup[PATH_SIZE];
    ReadBackupLine(scan, backup);
    if (IsDeviceNamespacePath(path)) LeaveOut(scan, kDeviceNamespace);
    if (scan.recordLeftOut || !PathsAbsolute(scan, path, backup)) return;
    if (OnRemovableDrive(scan, path)) return (void)LeaveOut(scan, kRemovableDrive);
    if (!backup[0]) return (void)LeaveOut(scan, kEditWithoutBackup);
    if (!FileExists(path)) return (void)LeaveOut(scan, kFileGone);
    Found<EditedFileItem> found = FindOrAppendPath(EditedFileList, readerIndexes.editedFiles, path);
    if (!found.item) return;
    if (found.isNew) CopyText(found.item->path, path);
    CopyText(found.item->backupPath, backup);
    found.item->index = CurrentSection();
}

static void ReadDeviceRecord(LogScan &scan) {
    char path[PATH_SIZE];
    if (!TakeValue(scan, keyword::addDevice, path)) return;
    ConvertIfOem(scan, path);
    MarkMatchingFiles(path, &FileItem::deviceIndex);
}

// The long forms of the file records' paths, each made once when a "Self-Register: " line first
// needs it: normalising every path again for every such line would search the disk for each
// component of each record, which at full lists takes hours. Paths never change while the log
// is read, so the forms stay true. Most records need no form at all: a record whose own name
// keeps its letters in the long form (OwnNameDigest) can only match a line that names the same
// name, and only those are looked up.
namespace {
enum : uint8_t { FORM_UNKNOWN, FORM_MADE };
struct LongForms {
    char (*paths)[TEXT_SIZE];         // one per record of the list, made on first use
    int32_t named;                    // records whose names' digests are noted
    uint8_t made[ITEM_CAPACITY];      // FORM_MADE: paths[i] and digests[i] hold record i's form
    uint32_t digests[ITEM_CAPACITY];  // NoCaseDigest of each form made, so that a search compares numbers first
    uint32_t names[ITEM_CAPACITY];    // OwnNameDigest of each record's path
};
LongForms privateForms;
LongForms systemForms;
}  // namespace

static void ForgetLongForms() {
    for (LongForms *forms : {&privateForms, &systemForms}) {
        free(forms->paths);
        forms->paths = nullptr;
        forms->named = 0;
        memset(forms->made, FORM_UNKNOWN, sizeof forms->made);
    }
}

// The digest of the last component of path when the long form of path is sure to end in the same
// letters (NameKeepsItsLetters); 0 for any other name: its long form may end otherwise.
static uint32_t OwnNameDigest(const char *path) {
    const char *name = FileNamePart(path);
    return NameKeepsItsLetters(name) ? NoCaseDigest(name) : 0;
}

// The long form of record i of list; made into buffer when the forms cannot be kept.
static const char *LongFormOf(const ItemList<FileItem> &list, LongForms &forms, int32_t i, char (&buffer)[TEXT_SIZE]) {
    if (!forms.paths) forms.paths = static_cast<char (*)[TEXT_SIZE]>(calloc(ITEM_CAPACITY, TEXT_SIZE));
    char *form = forms.paths ? forms.paths[i] : buffer;
    if (!forms.paths || forms.made[i] != FORM_MADE) {
        CopyText(form, TEXT_SIZE, list.items[i]->path);
        NormalizePath(form, TEXT_SIZE, true);
        forms.digests[i] = forms.paths ? NoCaseDigest(form) : 0;  // a form not kept has none
        if (forms.paths) forms.made[i] = FORM_MADE;
    }
    return form;
}

// Whether record i may have the long form wanted, a plain path (wantedDigest is its NoCaseDigest,
// wantedName the digest of its last component): a record whose own name keeps its letters and
// differs from the wanted one cannot, whatever its folders' long forms are.
static bool MayHaveForm(const ItemList<FileItem> &list, LongForms &forms, int32_t i, uint32_t wantedName) {
    while (forms.named < list.count) {
        forms.names[forms.named] = OwnNameDigest(list.items[forms.named]->path);
        forms.named++;
    }
    return !wantedName || !forms.names[i] || forms.names[i] == wantedName;
}

static void ReadSelfRegisterRecord(LogScan &scan) {
    char wanted[TEXT_SIZE];
    if (!TakeValue(scan, keyword::selfRegister, wanted)) return;
    ConvertIfOem(scan, wanted);
    NormalizePath(wanted, sizeof wanted, true);
    struct {
        ItemList<FileItem> *list;
        LongForms *forms;
    } lists[] = {{&PrivateFileList, &privateForms}, {&SystemFileList, &systemForms}};
    uint32_t digest = NoCaseDigest(wanted);
    // Only a plain wanted path is compared by its letters alone; any other may equal a form that
    // ends otherwise in the collation, and every record is looked at in full.
    uint32_t wantedName = digest ? NoCaseDigest(FileNamePart(wanted)) : 0;
    for (const auto &each : lists) {
        for (int32_t i = 0; i < each.list->count; i++) {
            if (!MayHaveForm(*each.list, *each.forms, i, wantedName)) continue;
            char buffer[TEXT_SIZE];
            const char *form = LongFormOf(*each.list, *each.forms, i, buffer);
            uint32_t known = each.forms->digests[i];
            if (digest && known && known != digest) continue;  // plain texts that cannot be equal
            if (EqualsNoCase(form, wanted)) each.list->items[i]->selfRegisterIndex = CurrentSection();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Directory records

// A directory value with the backslash appended is usable when it is absolute and not a bare root.
static bool IsUsableDirectory(const char *path) { return strlen(path) > 3 && IsAbsolutePath(path); }

// Whether a usable directory value may be taken: not written with a wildcard (it names no single
// folder), not in the device namespace, and not a place all programs share in any spelling. Leaves
// the record out otherwise: taken, a shared place would absorb the product's own folders below it,
// and the uninstall would refuse them all.
static bool IsOwnPlace(LogScan &scan, const char *path) {
    if (HasWildcard(path)) return LeaveOut(scan, kWildcardFolder);
    if (IsDeviceNamespacePath(path)) return LeaveOut(scan, kDeviceNamespace);
    if (IsSharedFolder(path)) return LeaveOut(scan, kSharedPlace);
    return true;
}

// logDirectory rises to a created directory that contains it. Most created directories show by
// their letters that they cannot: their short form is then not looked up.
static void CutLogDirectory(const LogScan &scan, const char *directory) {
    if (!ShortFormMayBegin(directory, scan.logDirectory)) return;
    char normal[TEXT_SIZE];
    CopyText(normal, directory);
    NormalizePath(normal, sizeof normal, false);
    size_t length = strlen(normal);
    if (StartsWithNoCase(scan.logDirectory, normal)) scan.logDirectory[length] = '\0';
}

static void ReadMadeDir(LogScan &scan) {
    char path[PATH_SIZE];
    if (!TakeValue(scan, keyword::madeDir, path)) return;
    ConvertIfOem(scan, path);
    if (!AppendText(path, "\\")) {
        LeaveOut(scan, kValueTooLong);
        return;
    }
    CutLogDirectory(scan, path);
    if (!IsUsableDirectory(path)) return (void)LeaveOut(scan, kNotAbsoluteFolder);
    if (!IsOwnPlace(scan, path)) return;
    Found<DirectoryItem> found = FindOrAppendDirectory(path);
    if (!found.item) return;
    // One contains the other: the item becomes the outer of the two.
    size_t length = strlen(path);
    if (found.isNew) {
        CopyText(found.item->path, path);
    } else if (strlen(found.item->path) > length) {
        found.item->path[length] = '\0';
        DirectoryPathChanged(found.item);
    }
    found.item->index = CurrentSection();
}

static void ReadFileTree(LogScan &scan) {
    char path[PATH_SIZE + 4];  // the directory and "\\*.*"
    if (!TakeValue(scan, keyword::fileTree, path)) return;
    ConvertIfOem(scan, path);
    size_t length = strlen(path);
    if (length >= 4 && strcmp(path + length - 4, "\\*.*") == 0) path[length - 4] = '\0';
    if (!AppendText(path, "\\") || strlen(path) >= PATH_SIZE) {
        LeaveOut(scan, kValueTooLong);
        return;
    }
    if (!IsUsableDirectory(path)) return (void)LeaveOut(scan, kNotAbsoluteFolder);
    if (!IsOwnPlace(scan, path)) return;
    Found<DirectoryItem> found = FindOrAppendSameDirectory(path);
    if (!found.item) return;
    if (found.isNew) CopyText(found.item->path, path);
    found.item->treeIndex = found.item->index = CurrentSection();
}

// ---------------------------------------------------------------------------------------------
// Dispatch and main loop

namespace {
struct Record {
    std::string_view keyword;
    void (*read)(LogScan &scan);
};
// The order in which keywords are tested.
constexpr Record kRecords[] = {
    {keyword::fileCopy, ReadInstalledFile},
    {keyword::shellLink, ReadInstalledFile},
    {keyword::fileOverwrite, ReadInstalledFile},
    {keyword::fileEdit, ReadEditedFile},
    {keyword::createService, ReadServiceRecord},
    {keyword::addDevice, ReadDeviceRecord},
    {keyword::selfRegister, ReadSelfRegisterRecord},
    {keyword::iniNew, ReadIniNewRecord},
    {keyword::iniFile, ReadIniFileRecord},
    {keyword::executePath, ReadProgramRecord},
    {keyword::executeProgram, ReadProgramRecord},
    {keyword::iconGroup, ReadIconRecord},
    {keyword::subSystem, ReadSubSystemRecord},
    {keyword::madeDir, ReadMadeDir},
    {keyword::fileTree, ReadFileTree},
    {keyword::regTree, ReadRegTreeRecord},
    {keyword::regKey, ReadRegKeyRecord},
};
}  // namespace

// Notes a record the reader could not take although the log asks for it: the log is kept.
static void LeaveUndone(LogScan &scan, const char *reason) {
    LeaveOut(scan, reason);
    runState.recordLeftUndone = 1;
}

std::string_view RecordKeyword(size_t i) { return i < std::size(kRecords) ? kRecords[i].keyword : std::string_view(); }

void (*passedOverLineNote)(int32_t offset, const char *line);

// Whether the line was taken by the section and header step before the dispatch.
static bool IsSectionOrHeader(const char *line) {
    if (StartsWithNoCase(line, keyword::sectionMark) || EqualsNoCase(line, "User Rights: Admin")) return true;
    for (const HeaderKey &header : kHeaderKeys) {
        if (StartsWithNoCase(line, header.key)) return true;
    }
    return false;
}

static void Dispatch(LogScan &scan) {
    for (const Record &record : kRecords) {
        if (!LineIs(scan, record.keyword)) continue;
        scan.recordKeyword = record.keyword;
        scan.recordOffset = lineReader.lineStart;
        scan.recordLeftOut = false;
        int32_t refusedBefore = appendsRefused;
        record.read(scan);
        // A record that found no room stays undone: the log must stay for it.
        if (appendsRefused != refusedBefore) LeaveUndone(scan, kListFull);
        return;
    }
    if (passedOverLineNote && !IsSectionOrHeader(scan.line)) passedOverLineNote(lineReader.lineStart, scan.line);
}

// Reads every record after the title line. Returns false when the rights check failed.
static bool ReadRecords(LogScan &scan) {
    NextLogLine(scan);
    while (scan.line[0] != '\0') {
        scan.lookAhead = false;
        if (!ExamineSectionAndHeader(scan)) return false;
        if (ReadMarkers(scan)) Dispatch(scan);
        if (!scan.lookAhead) NextLogLine(scan);
    }
    // An empty line before the end of the file began with a NUL byte: what follows is not read.
    if (!scan.endOfLog) {
        scan.recordKeyword = std::string_view();
        scan.recordOffset = lineReader.lineStart;
        scan.recordLeftOut = false;
        LeaveUndone(scan, kReadStopped);
    }
    return true;
}

int ReadInstallLog(const char *logPath, char *logDirectory) {
    static LogScan scan{};  // 1 KB of paths: kept off the stack
    scan = LogScan{};
    scan.logDirectory = logDirectory;
    Prepare(scan, logPath);
    scan.file = _lopen(logPath, OF_READ);
    if (scan.file == HFILE_ERROR) {
        ReportFailure(MSG_CANNOT_OPEN, MSG_PRODUCT_NAME);
        return 1;
    }
    ResetLineReader();
    KeepPathLookups(true);  // the files' folders are looked up once, not once a record
    int result = 0;
    if (!ReadFirstSection(scan)) {
        ReportFailure(MSG_INVALID_LOG, MSG_PRODUCT_NAME);
        result = 1;
    } else if (!ReadRecords(scan)) {
        result = 1;
    }
    _lclose(scan.file);
    ForgetLongForms();
    KeepPathLookups(false);
    return result;
}
