// The records about files: installed files (with their backup copies), edited files, devices and
// self-registration.
#include <cstdlib>
#include <cstring>

#include "base/paths.h"
#include "base/places.h"
#include "base/runstate.h"
#include "base/text.h"
#include "log/linereader.h"
#include "log/model.h"
#include "log/reader.h"
#include "log/scan.h"

const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";


// The optional "Backup Copy: " line after a file record; an empty path when it is not there.
// Returns whether the line names a backup: one too long to keep still tells that the log holds
// backups.
static bool ReadBackupLine(LogScan &scan, char (&backup)[PATH_SIZE]) {
    backup[0] = '\0';
    NextLogLine(scan);
    if (!FollowUpIs(scan, keyword::backupCopy)) {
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

const char kBackupOfAnother[] =
    "the backup's name and extension are both another file's: the record of the file it backs up may be missing";
const char kSelfRegisterWithoutFile[] = "no file record before it names the file: there is nothing to unregister";

// The name of a path's last component up to its first dot, and its extension after the last one.
static std::string_view StemOf(std::string_view name) {
    size_t dot = name.find('.');
    return dot == std::string_view::npos ? name : std::string_view(name.data(), dot);
}
static std::string_view ExtensionOf(std::string_view name) {
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : std::string_view(name.data() + dot + 1, name.size() - dot - 1);
}

// Whether a backup may be the copy of the file: it keeps the file's name or its extension
// (A.DLL, A.BAK, A2.DLL). A backup that keeps neither stands after the record of another file,
// whose own line is missing: put back, it would replace this file with that one. Both are
// compared in their long form too, where a short alias hides the name.
static bool MayBeBackupOf(const char *path, const char *backup) {
    auto same = [](const char *a, const char *b) {
        std::string_view nameA = FileNamePart(a), nameB = FileNamePart(b);
        return EqualsNoCase(StemOf(nameA), StemOf(nameB)) || EqualsNoCase(ExtensionOf(nameA), ExtensionOf(nameB));
    };
    if (same(path, backup)) return true;
    char longPath[TEXT_SIZE], longBackup[TEXT_SIZE];
    if (!CopyText(longPath, path) || !CopyText(longBackup, backup)) return false;
    NormalizePath(longPath, sizeof longPath, true);
    NormalizePath(longBackup, sizeof longBackup, true);
    return same(longPath, longBackup);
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

// The last folder compared by what it is with the Windows, system and WIN32S folders, and the answer.
static struct {
    FolderIdentity known[3];  // of the Windows, system and WIN32S folders that are there
    int knownCount;
    char folder[TEXT_SIZE];
    bool system;
} systemByIdentity;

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

void ReadInstalledFile(LogScan &scan) {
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
    if (backup[0] && !MayBeBackupOf(path, backup)) return (void)LeaveOut(scan, kBackupOfAnother);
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

void ReadEditedFile(LogScan &scan) {
    char path[PATH_SIZE];
    TakeValue(scan, keyword::fileEdit, path);
    ConvertIfOem(scan, path);
    char backup[PATH_SIZE];
    ReadBackupLine(scan, backup);
    if (IsDeviceNamespacePath(path)) LeaveOut(scan, kDeviceNamespace);
    if (scan.recordLeftOut || !PathsAbsolute(scan, path, backup)) return;
    if (OnRemovableDrive(scan, path)) return (void)LeaveOut(scan, kRemovableDrive);
    if (!backup[0]) return (void)LeaveOut(scan, kEditWithoutBackup);
    if (!MayBeBackupOf(path, backup)) return (void)LeaveOut(scan, kBackupOfAnother);
    if (!FileExists(path)) return (void)LeaveOut(scan, kFileGone);
    Found<EditedFileItem> found = FindOrAppendPath(EditedFileList, readerIndexes.editedFiles, path);
    if (!found.item) return;
    if (found.isNew) CopyText(found.item->path, path);
    CopyText(found.item->backupPath, backup);
    found.item->index = CurrentSection();
}

void ReadDeviceRecord(LogScan &scan) {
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

void ReadSelfRegisterRecord(LogScan &scan) {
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
    bool named = false;
    for (const auto &each : lists) {
        for (int32_t i = 0; i < each.list->count; i++) {
            if (!MayHaveForm(*each.list, *each.forms, i, wantedName)) continue;
            char buffer[TEXT_SIZE];
            const char *form = LongFormOf(*each.list, *each.forms, i, buffer);
            uint32_t known = each.forms->digests[i];
            if (digest && known && known != digest) continue;  // plain texts that cannot be equal
            if (!EqualsNoCase(form, wanted)) continue;
            each.list->items[i]->selfRegisterIndex = CurrentSection();
            named = true;
        }
    }
    if (!named) LeaveOut(scan, kSelfRegisterWithoutFile);
}

void PrepareFileRecords(const LogScan &scan) {
    systemByIdentity.folder[0] = '\0';  // the folders may have changed since the last read
    systemByIdentity.knownCount = 0;
    for (const char *known : {scan.windowsDirectory, scan.systemDirectory, scan.win32sDirectory})
        if (known[0] && ReadFolderIdentity(known, systemByIdentity.known[systemByIdentity.knownCount]) == IDENTITY_READ)
            systemByIdentity.knownCount++;
}

void FinishFileRecords() { ForgetLongForms(); }
