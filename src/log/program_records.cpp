// The records about programs: Program Manager icons, programs to run at uninstall time, services
// and the database sub-system.
#include <cstdlib>
#include <cstring>

#include "base/paths.h"
#include "base/places.h"
#include "base/text.h"
#include "log/model.h"
#include "log/scan.h"

// ---------------------------------------------------------------------------------------------
// Icons, programs, services, sub-system

void ReadIconRecord(LogScan &scan) {
    char group[TEXT_SIZE];
    char name[TEXT_SIZE];
    char command[TEXT_SIZE];
    TakeValue(scan, keyword::iconGroup, group);
    NextLogLine(scan);
    if (!FollowUpIs(scan, keyword::iconName)) return LeaveOutMissing(scan, keyword::iconName), KeepForMainLoop(scan);
    TakeValue(scan, keyword::iconName, name);
    NextLogLine(scan);
    if (!FollowUpIs(scan, keyword::iconCmd)) return LeaveOutMissing(scan, keyword::iconCmd), KeepForMainLoop(scan);
    if (!TakeValue(scan, keyword::iconCmd, command) || scan.recordLeftOut) return;
    uint32_t digest = KeyDigest({group, name});
    Found<IconItem> found =
        FindOrAppendIndexed(IconList, readerIndexes.icons, digest, [&group, &name](const IconItem &item) {
            return EqualsNoCase(item.group, group) && EqualsNoCase(item.name, name);
        });
    if (!found.item) return;
    CopyText(found.item->command, command);
    if (!found.isNew) return;  // a repeat keeps the index of the first record
    CopyText(found.item->group, group);
    CopyText(found.item->name, name);
    found.item->index = CurrentSection();
}

// The two program keywords are told apart by their tenth letter, compared with its case: a
// lower-case r ("Execute Program: ") or anything else ("Execute Path: ").
static std::string_view ProgramKeywordOf(const char *line) {
    return line[9] == 'r' ? keyword::executeProgram : keyword::executePath;
}

void ReadProgramRecord(LogScan &scan) {
    char command[PATH_SIZE];
    if (!TakeValue(scan, ProgramKeywordOf(scan.line), command)) return;
    uint32_t digest = NoCaseDigest(command);
    if (ProgramItem *item =
            FindIndexed(ProgramList, readerIndexes.programs, digest,
                        [&command](const ProgramItem &each) { return EqualsNoCase(each.program, command); })) {
        item->index = CurrentSection();
        return;  // a repeat keeps the display name of the first record
    }
    char name[TEXT_SIZE] = "";
    NextLogLine(scan);
    if (FollowUpIs(scan, keyword::executeName)) {
        TakeValue(scan, keyword::executeName, name);
    } else {
        KeepForMainLoop(scan);
    }
    if (scan.recordLeftOut) return;
    ProgramItem *item = AppendIndexed(ProgramList, readerIndexes.programs, digest);
    if (item) {
        CopyText(item->program, command);
        CopyText(item->name, name);
        item->index = CurrentSection();
    }
}

void ReadServiceRecord(LogScan &scan) {
    char name[PATH_SIZE];
    if (!TakeValue(scan, keyword::createService, name)) return;
    Found<ServiceItem> found =
        FindOrAppendIndexed(ServiceList, readerIndexes.services, NoCaseDigest(name),
                            [&name](const ServiceItem &item) { return EqualsNoCase(item.name, name); });
    if (!found.item) return;
    if (found.isNew) CopyText(found.item->name, name);
    found.item->index = CurrentSection();
}

void ReadSubSystemRecord(LogScan &scan) {
    if (!LineWhole(scan)) return;
    const char *name = ValueAt(scan, keyword::subSystem.size() - 1);  // from the B on
    size_t length = strlen(name);
    char *copy = static_cast<char *>(malloc(length + 1));
    if (!copy) return;  // out of memory: the earlier name stays
    memcpy(copy, name, length + 1);
    free(subSystem.name);
    subSystem.name = copy;
    subSystem.selected = 0;
}
