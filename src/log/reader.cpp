// The install log reader: sections, header, markers, the record dispatch and the main loop. Each
// family of records has a file of its own (file_records.cpp, folder_records.cpp, ini_records.cpp,
// registry_records.cpp, program_records.cpp); what they share is in scan.cpp.
#include "log/reader.h"

#include <cstring>
#include <iterator>

#include "base/messages.h"
#include "base/paths.h"
#include "base/runstate.h"
#include "base/text.h"
#include "log/linereader.h"
#include "log/model.h"
#include "log/scan.h"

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

static void Prepare(LogScan &scan, const char *logPath) {
    ForgetReaderIndexes();
    PrepareLogDirectory(logPath, scan.logDirectory);
    scan.driveARemovable = GetDriveTypeA("A:\\") == DRIVE_REMOVABLE;
    scan.driveBRemovable = GetDriveTypeA("B:\\") == DRIVE_REMOVABLE;
    AddOwnDirectory(logPath);
    QueryDirectory(false, scan.windowsDirectory, false);
    QueryDirectory(true, scan.systemDirectory, false);
    CopyText(scan.win32sDirectory, scan.systemDirectory);
    AppendText(scan.win32sDirectory, "\\WIN32S");
    CopyText(readerResults.systemDirectory, PATH_SIZE, scan.systemDirectory);
    PrepareFileRecords(scan);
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

static bool IsTitleLine(const char *line) { return strncmp(line, keyword::title.data(), keyword::title.size()) == 0; }

static bool BeginsRecordOrSection(const char *line) {
    if (StartsWithNoCase(line, keyword::sectionMark)) return true;
    for (size_t i = 0; !RecordKeyword(i).empty(); i++)
        if (StartsWithNoCase(line, RecordKeyword(i))) return true;
    for (std::string_view each : kFollowUpKeywords)
        if (StartsWithNoCase(line, each)) return true;
    return false;
}

// The first line must open a section; records start after the "Title:" line. Returns false when
// the log is not an install log.
static bool ReadFirstSection(LogScan &scan) {
    NextLogLine(scan);
    OpenSection(scan);
    if (strncmp(scan.line, keyword::sectionMark.data(), keyword::sectionMark.size()) != 0) return false;
    do {
        if (!NextLogLine(scan)) return false;
        // A record, or a further section, before the first title would be passed over, and an
        // uninstall would delete the log with its changes still in place: such a log is refused.
        if (BeginsRecordOrSection(scan.line)) return false;
    } while (!IsTitleLine(scan.line));
    scan.sectionTitled = true;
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

// Notes the line in the buffer as a record of its own that stays undone.
static void LeaveLineUndone(LogScan &scan, const char *reason) {
    scan.recordKeyword = std::string_view();
    scan.recordOffset = lineReader.lineStart;
    scan.recordLeftOut = false;
    LeaveUndone(scan, reason);
}

// A section has one title line. A second one tells that the section line of an installation
// appended after it is missing: its records would count as the earlier installation's, and a
// rollback would undo both. Such a log is refused.
static bool ExamineTitle(LogScan &scan) {
    if (StartsWithNoCase(scan.line, keyword::sectionMark)) scan.sectionTitled = false;
    if (!IsTitleLine(scan.line)) return true;
    if (scan.sectionTitled) {
        scan.refused = true;
        return false;
    }
    scan.sectionTitled = true;
    return true;
}

// Reads every record after the title line. Returns false when the rights check failed (reported)
// or the log is refused (scan.refused).
static bool ReadRecords(LogScan &scan) {
    NextLogLine(scan);
    while (scan.line[0] != '\0') {
        scan.lookAhead = false;
        if (!ExamineSectionAndHeader(scan)) return false;
        if (!ExamineTitle(scan)) return false;
        if (scan.lineJoined) {
            LeaveLineUndone(scan, kJoinedLines);  // records in it are not read; the log stays
        } else if (ReadMarkers(scan)) {
            Dispatch(scan);
        }
        if (!scan.lookAhead) NextLogLine(scan);
    }
    // An empty line before the end of the file began with a NUL byte: what follows is not read.
    if (!scan.endOfLog) LeaveLineUndone(scan, kReadStopped);
    SettleValueRecords();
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
        if (scan.refused) ReportFailure(MSG_INVALID_LOG, MSG_PRODUCT_NAME);
        result = 1;
    }
    _lclose(scan.file);
    FinishFileRecords();
    KeepPathLookups(false);
    return result;
}
