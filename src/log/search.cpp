// The reader's repeat searches: every list keeps the digests of its records' keys while the log is
// read, so that finding an earlier record compares numbers, and texts only where the numbers agree.
#include <cstring>

#include "log/model.h"
#include "log/scan.h"

ReaderIndexes readerIndexes;

uint32_t KeyDigest(std::initializer_list<std::string_view> texts, std::initializer_list<int32_t> numbers) {
    uint32_t digest = 2166136261u;  // FNV-1a over the parts' digests and the numbers
    for (std::string_view text : texts) {
        uint32_t part = NoCaseDigest(text);
        if (!part) return 0;  // a text only the collation can compare: the key has no digest
        digest = (digest ^ part) * 16777619u;
    }
    for (int32_t number : numbers) digest = (digest ^ static_cast<uint32_t>(number)) * 16777619u;
    return digest ? digest : 1;
}

// The directory records are searched for a path that contains or is contained in theirs, so each
// keeps, besides its path's digest, the digests of its leading folders: the parts of the path that
// end in a backslash. Two paths ending in a backslash agree over the shorter one's length only when
// the shorter one's digest is that of one of the longer one's leading folders (or of the longer one).
namespace {
enum : int32_t { FOLDER_DIGESTS = 15 };  // a deeper path is compared in full with every shorter one

struct DirectoryDigests {
    uint32_t path;                      // NoCaseDigest of the whole path; 0: compared in full
    int32_t folderCount;                // digests in folders; above FOLDER_DIGESTS: there are more
    uint32_t folders[FOLDER_DIGESTS];  // of each leading folder, the shortest first
};

struct DirectoryIndex {
    DirectoryDigests records[ITEM_CAPACITY];
    int32_t count;
};
DirectoryIndex directoryIndex;

DirectoryDigests DigestsOf(std::string_view path) {
    DirectoryDigests digests{};
    // Only a plain path that ends in a backslash is searched by its folders; any other is compared
    // in full with every record, and every record with it.
    if (path.empty() || path.back() != '\\') return digests;
    digests.path = NoCaseDigest(path);
    if (!digests.path) return digests;
    for (size_t end = 1; end < path.size(); end++) {
        if (path[end - 1] != '\\') continue;
        if (digests.folderCount == FOLDER_DIGESTS) {
            digests.folderCount++;
            break;
        }
        digests.folders[digests.folderCount++] = NoCaseDigest(path.substr(0, end));
    }
    return digests;
}

bool HasFolder(const DirectoryDigests &digests, uint32_t folder) {
    if (digests.folderCount > FOLDER_DIGESTS) return true;  // not all noted: it may be there
    for (int32_t i = 0; i < digests.folderCount; i++)
        if (digests.folders[i] == folder) return true;
    return false;
}

// Whether a record with digests known may contain or lie in the path with digests wanted.
bool MayNest(const DirectoryDigests &known, const DirectoryDigests &wanted) {
    if (!known.path || !wanted.path || known.path == wanted.path) return true;
    return HasFolder(wanted, known.path) || HasFolder(known, wanted.path);
}

// Whether a record with digests known may have the path with digests wanted.
bool MayEqual(const DirectoryDigests &known, const DirectoryDigests &wanted) {
    return !known.path || !wanted.path || known.path == wanted.path;
}

void SyncDirectoryIndex() {
    if (directoryIndex.count > DirectoryList.count) directoryIndex.count = DirectoryList.count;
    while (directoryIndex.count < DirectoryList.count) directoryIndex.records[directoryIndex.count++] = {};
}

// The first record whose digests may match (mayMatch) and which matches; else one appended.
template <typename Match>
Found<DirectoryItem> FindOrAppendDirectoryWith(const char *path, bool (*mayMatch)(const DirectoryDigests &,
                                                                                    const DirectoryDigests &),
                                               Match matches) {
    SyncDirectoryIndex();
    DirectoryDigests wanted = DigestsOf(path);
    for (int32_t i = 0; i < DirectoryList.count; i++) {
        if (mayMatch(directoryIndex.records[i], wanted) && matches(*DirectoryList.items[i]))
            return {DirectoryList.items[i], false};
    }
    DirectoryItem *item = AppendItem(DirectoryList);
    if (item) directoryIndex.records[directoryIndex.count++] = wanted;
    return {item, true};
}

}  // namespace

void ForgetReaderIndexes() {
    for (PathIndex *index : {&readerIndexes.privateFiles, &readerIndexes.systemFiles, &readerIndexes.editedFiles,
                             &readerIndexes.iniFiles, &readerIndexes.iniEdits, &readerIndexes.regTrees,
                             &readerIndexes.regKeys, &readerIndexes.regEdits, &readerIndexes.icons,
                             &readerIndexes.programs, &readerIndexes.services})
        index->count = 0;
    directoryIndex.count = 0;
}

void MarkMatchingFiles(const char *path, InstallIndex FileItem::*field) {
    uint32_t digest = NoCaseDigest(path);
    struct {
        ItemList<FileItem> *list;
        PathIndex *index;
    } lists[] = {{&PrivateFileList, &readerIndexes.privateFiles}, {&SystemFileList, &readerIndexes.systemFiles}};
    for (const auto &each : lists) {
        SyncIndex(*each.list, *each.index);
        for (int32_t i = 0; i < each.list->count; i++) {
            FileItem *item = each.list->items[i];
            if (MayMatch(*each.index, i, digest) && EqualsNoCase(item->path, path)) item->*field = CurrentSection();
        }
    }
}

Found<DirectoryItem> FindOrAppendDirectory(const char *path) {
    size_t length = strlen(path);
    return FindOrAppendDirectoryWith(path, MayNest, [path, length](const DirectoryItem &item) {
        size_t n = strlen(item.path);
        if (length < n) n = length;
        return EqualsNoCase(std::string_view(item.path, n), std::string_view(path, n));
    });
}

Found<DirectoryItem> FindOrAppendSameDirectory(const char *path) {
    return FindOrAppendDirectoryWith(path, MayEqual,
                                     [path](const DirectoryItem &item) { return EqualsNoCase(item.path, path); });
}

void DirectoryPathChanged(const DirectoryItem *item) {
    SyncDirectoryIndex();
    for (int32_t i = 0; i < DirectoryList.count; i++) {
        if (DirectoryList.items[i] == item) directoryIndex.records[i] = DigestsOf(item->path);
    }
}
