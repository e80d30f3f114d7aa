// kuninst-log check: the slips an installer author makes in an install log that the reader takes
// otherwise than meant, found line by line with the reader's own line reader, keywords and record
// table, and the reader's notes of what it passed over and left out.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/platform.h"
#include "base/text.h"
#include "log/linereader.h"
#include "log/scan.h"
#include "notes.h"
#include "report.h"

namespace {

struct Line {
    int32_t offset;
    std::string text;
};

// The file's bytes and its lines as the reader splits them (a CR ends a line, LF is dropped,
// empty lines are skipped). False when the file cannot be opened.
struct LogText {
    std::string bytes;
    std::vector<Line> lines;
};

bool ReadLogText(const char *logPath, LogText &log) {
    if (!ReadLogBytes(logPath, log.bytes)) return false;
    HFILE file = _lopen(logPath, OF_READ);  // again from its start, for the line reader
    if (file == HFILE_ERROR) return false;
    ResetLineReader();
    static char line[LOG_LINE_SIZE];
    for (int more = 1; more;) {
        more = ReadLine(line, sizeof line, file, 0);
        if (line[0]) log.lines.push_back(Line{lineReader.lineStart, line});
    }
    _lclose(file);
    return true;
}

bool StartsExactly(const std::string &text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix.data(), prefix.size()) == 0;
}

// The index of the line that begins with "Title:" after the first section line; lines.size() when
// there is none.
size_t TitleLine(const std::vector<Line> &lines) {
    for (size_t i = 1; i < lines.size(); i++) {
        if (StartsExactly(lines[i].text, keyword::title)) return i;
    }
    return lines.size();
}

// Every keyword a line can begin with: the reader's records and their follow-up lines.
std::vector<std::string_view> AllKeywords() {
    std::vector<std::string_view> all;
    for (size_t i = 0; !RecordKeyword(i).empty(); i++) all.push_back(RecordKeyword(i));
    for (std::string_view each : kFollowUpKeywords) all.push_back(each);
    return all;
}

// The keyword a line begins with (any letter case); empty when none.
std::string_view KeywordOf(const std::string &text, const std::vector<std::string_view> &keywords) {
    for (std::string_view keyword : keywords) {
        if (StartsWithNoCase(text, keyword)) return keyword;
    }
    return std::string_view();
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The line in the first section that makes the reader refuse the log for records before the first
// "Title:" line: a title line in another letter case, or the first record line; lines.size() when
// none stands there.
size_t FirstLineBeforeTitle(const std::vector<Line> &lines) {
    std::vector<std::string_view> keywords = AllKeywords();
    size_t title = TitleLine(lines);
    for (size_t i = 1; i < title; i++) {
        if (StartsWithNoCase(lines[i].text, keyword::title)) return i;
    }
    for (size_t i = 1; i < title; i++) {
        if (!KeywordOf(lines[i].text, keywords).empty()) return i;
    }
    return lines.size();
}

// The first "Title:" line in a section that has one already; lines.size() when there is none.
size_t SecondTitleLine(const std::vector<Line> &lines) {
    bool titled = true;
    for (size_t i = TitleLine(lines) + 1; i < lines.size(); i++) {
        if (StartsWithNoCase(lines[i].text, keyword::sectionMark)) titled = false;
        if (!StartsExactly(lines[i].text, keyword::title)) continue;
        if (titled) return i;
        titled = true;
    }
    return lines.size();
}

// Why the line found by FirstLineBeforeTitle is a slip.
std::string BeforeTitleReason(const Line &line) {
    if (StartsWithNoCase(line.text, keyword::title)) return "the title line must begin with \"Title:\" in this letter case";
    return "records stand before the first \"Title:\" line (the first section has no title line in this letter case)";
}

// ---------------------------------------------------------------------------------------------
// Findings

struct Check {
    std::vector<ReportEntry> findings;
    std::vector<int32_t> foundLines;  // offsets of lines already reported
};

void Add(Check &check, const char *kind, int32_t offset, const std::string &text) {
    ReportEntry entry;
    entry.kind = kind;
    entry.offset = offset;
    entry.text = text;
    check.findings.push_back(entry);
    check.foundLines.push_back(offset);
}
void Error(Check &check, int32_t offset, const std::string &text) { Add(check, "error", offset, text); }
void Warn(Check &check, int32_t offset, const std::string &text) { Add(check, "warning", offset, text); }
void Note(Check &check, int32_t offset, const std::string &text) { Add(check, "note", offset, text); }

bool Found(const Check &check, int32_t offset) {
    return std::find(check.foundLines.begin(), check.foundLines.end(), offset) != check.foundLines.end();
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The keywords the reader tells apart by the case of one letter: another case makes another record.
bool CaseMatters(std::string_view keyword) {
    for (std::string_view each : {keyword::fileCopy, keyword::shellLink, keyword::fileOverwrite, keyword::executePath,
                                  keyword::executeProgram})
        if (each == keyword) return true;
    return false;
}

// A keyword in another letter case, or one without the blank after its colon (the reader does not
// know such a line), or written with a tab or two blanks inside it.
void CheckKeyword(Check &check, const Line &line, const std::vector<std::string_view> &keywords) {
    std::string_view keyword = KeywordOf(line.text, keywords);
    if (!keyword.empty()) {
        if (StartsExactly(line.text, keyword)) return;
        std::string what = Quoted(line.text.substr(0, keyword.size())) + " is " + Quoted(keyword) +
                           " in another letter case";
        if (CaseMatters(keyword))
            return Error(check, line.offset, what + ": the reader tells these records apart by the case of one "
                                                    "letter, so the uninstall takes the line for another record");
        return Warn(check, line.offset, what + ": the reader tells some records apart by the case of their letters");
    }
    // The line as the keyword would read with each run of blanks and tabs made one blank.
    std::string single;
    for (char c : line.text.substr(0, 24)) {
        if (IsBlank(c) && !single.empty() && single.back() == ' ') continue;
        single += IsBlank(c) ? ' ' : c;
    }
    for (std::string_view each : keywords) {
        std::string_view bare = each.substr(0, each.size() - 1);
        if (each.back() == ' ' && StartsWithNoCase(line.text, bare))
            return Error(check, line.offset, Quoted(bare) + " without the blank after its colon: the reader does not "
                                                            "know the line and passes over it");
        if (StartsWithNoCase(single, bare) && !StartsWithNoCase(line.text, bare))
            return Error(check, line.offset, Quoted(each) + " written with a tab or more than one blank inside it: "
                                                            "the reader does not know the line and passes over it");
    }
}

// A keyword with blanks before it: the reader does not know the line. A follow-up line so written
// leaves its record without it.
void CheckLeadingBlanks(Check &check, const Line &line, const std::vector<std::string_view> &keywords) {
    if (!IsBlank(line.text[0])) return;
    size_t start = line.text.find_first_not_of(" \t");
    if (start == std::string::npos) return;
    std::string_view keyword = KeywordOf(line.text.substr(start), keywords);
    if (keyword.empty()) return;
    Error(check, line.offset, "blanks before " + Quoted(keyword) + ": a keyword must begin its line");
}

// The keywords whose value is a path, and those whose value is a name: blanks at either end stay
// part of the value, where the file system drops them from a path and the registry, the INI files
// and the service manager keep them in a name.
constexpr std::string_view kPathKeywords[] = {
    keyword::fileCopy, keyword::shellLink, keyword::fileOverwrite, keyword::fileEdit, keyword::backupCopy,
    keyword::madeDir,  keyword::fileTree,  keyword::iniFile,       keyword::addDevice, keyword::selfRegister,
};
constexpr std::string_view kNameKeywords[] = {
    keyword::regKey,   keyword::regTree,   keyword::regName,   keyword::createService,
    keyword::iniSect,  keyword::iniItem,   keyword::iconGroup, keyword::iconName,
};

void CheckValueEdges(Check &check, const Line &line) {
    for (std::string_view keyword : kPathKeywords) {
        if (!StartsWithNoCase(line.text, keyword) || line.text.size() == keyword.size()) continue;
        if (IsBlank(line.text[keyword.size()]))
            return Error(check, line.offset, "a blank too many after " + Quoted(keyword.substr(0, keyword.size() - 1)) +
                                                 ": the path begins with a blank, so it names no absolute place");
        if (IsBlank(line.text.back()))
            return Warn(check, line.offset, "the path ends with a blank: the file system drops it, but the reader "
                                            "keeps it in the text it compares, so a record of the same path without "
                                            "it is another item");
        return;
    }
    for (std::string_view keyword : kNameKeywords) {
        if (!StartsWithNoCase(line.text, keyword) || line.text.size() == keyword.size()) continue;
        std::string value = line.text.substr(keyword.size());
        if (!IsBlank(value.front()) && !IsBlank(value.back())) return;
        return Warn(check, line.offset, "the name " + Quoted(value) + " has a blank at its edge, which stays part of "
                                        "it: the uninstall acts on that name, not on the one without the blank");
    }
}

// A section whose line makes it OEM (its fifth character is not a blank) while it holds non-ASCII
// names: those are converted from the OEM character set, and then name other files.
struct Section {
    int32_t offset = 0;
    bool oem = false;
    bool nonAscii = false;
};

void CloseSection(Check &check, const Section &section) {
    if (!section.oem || !section.nonAscii) return;
    Warn(check, section.offset, "the section line's fifth character is not a blank, so the section is OEM text "
                                "and its non-ASCII file names are converted from the OEM character set; an ANSI "
                                "section line begins with \"***\" and two blanks");
}

Section OpenSection(const Line &line) {
    Section section;
    section.offset = line.offset;
    section.oem = !(line.text.size() > 4 && line.text[4] == ' ');
    return section;
}

bool HasNonAscii(const std::string &text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Registry value records, by their text: a value recorded as changed (with "RegDB Old: ") and in
// a later record as created existed before the installation.
struct RegRecord {
    int32_t offset = -1;
    std::string key, name;
    int32_t root = 0;
    int32_t type = 0;
    bool old = false;
    int32_t emptyOld = -1;  // the offset of a first "RegDB Old: " line without data
};

struct Registry {
    RegRecord open;
    std::vector<RegRecord> records;
};

void CloseRegRecord(Registry &registry) {
    if (registry.open.offset >= 0) registry.records.push_back(registry.open);
    registry.open = RegRecord{};
}

void NoteRegistry(Registry &registry, const Line &line) {
    const std::string &text = line.text;
    if (StartsWithNoCase(text, keyword::regKey)) {
        CloseRegRecord(registry);
        registry.open.offset = line.offset;
        registry.open.key = text.substr(keyword::regKey.size());
    } else if (StartsWithNoCase(text, keyword::regName)) {
        registry.open.name = text.substr(keyword::regName.size());
    } else if (StartsWithNoCase(text, keyword::regType)) {
        registry.open.type = ReadDecimal(text.c_str() + keyword::regType.size());
    } else if (StartsWithNoCase(text, keyword::regRoot)) {
        registry.open.root = ReadDecimal(text.c_str() + keyword::regRoot.size());
    } else if (StartsWithNoCase(text, keyword::regOld)) {
        if (!registry.open.old && text.size() == keyword::regOld.size()) registry.open.emptyOld = line.offset;
        registry.open.old = true;
    } else if (!StartsWithNoCase(text, keyword::regVal)) {
        CloseRegRecord(registry);
    }
}

bool SameValue(const RegRecord &a, const RegRecord &b) {
    return a.root == b.root && EqualsNoCase(a.key, b.key) && EqualsNoCase(a.name, b.name);
}

void CheckRegistry(Check &check, Registry &registry, const std::vector<int32_t> &lineStarts) {
    CloseRegRecord(registry);
    for (size_t i = 0; i < registry.records.size(); i++) {
        const RegRecord &record = registry.records[i];
        if (record.emptyOld >= 0 && (record.type == TYPE_DWORD || record.type == TYPE_BINARY))
            Warn(check, record.emptyOld, "a changed REG_DWORD or REG_BINARY value without its old data: there is "
                                       "nothing to write back");
        if (record.old) continue;
        for (size_t j = 0; j < i; j++) {
            if (!registry.records[j].old || !SameValue(record, registry.records[j])) continue;
            Warn(check, record.offset, "the value is recorded as created here, but as changed (with \"RegDB Old: \") "
                                       "at line " + std::to_string(PositionOf(lineStarts, registry.records[j].offset).line) +
                                       ": it existed before, so the uninstall must write back its old data and "
                                       "never delete it; record its old data in every section that changes it");
            break;
        }
    }
}

// Backup copies: one that no record installs stays behind in an uninstall, and its folder with it;
// one not on the disk cannot be put back.
struct Backups {
    std::vector<Line> copies;
    std::vector<std::string> installed;  // values of the installed-file records
    std::vector<std::string> trees;      // File Tree folders, with their backslash
    std::string recordPath;              // the installed-file record just before, if any
};

constexpr std::string_view kFileRecordKeywords[] = {keyword::fileCopy, keyword::shellLink, keyword::fileOverwrite,
                                                    keyword::fileEdit};

void NoteBackups(Check &check, Backups &backups, const Line &line) {
    std::string record;
    for (std::string_view keyword : kFileRecordKeywords) {
        if (!StartsWithNoCase(line.text, keyword)) continue;
        record = line.text.substr(keyword.size());
        if (keyword != keyword::fileEdit) backups.installed.push_back(record);
    }
    if (StartsWithNoCase(line.text, keyword::backupCopy)) {
        std::string copy = line.text.substr(keyword::backupCopy.size());
        backups.copies.push_back(Line{line.offset, copy});
        if (!backups.recordPath.empty() && IsAbsolutePath(copy.c_str()) && !FileExists(copy.c_str()))
            Note(check, line.offset, "the backup copy " + copy + " is not on this machine: a rollback cannot put "
                                     "the earlier file back and leaves " + backups.recordPath + " as it is");
    }
    if (StartsWithNoCase(line.text, keyword::fileTree)) {
        std::string tree = line.text.substr(keyword::fileTree.size());
        if (tree.size() >= 4 && tree.compare(tree.size() - 4, 4, "\\*.*") == 0) tree.resize(tree.size() - 4);
        backups.trees.push_back(tree + "\\");
    }
    backups.recordPath = record;
}

void CheckBackups(Check &check, const Backups &backups) {
    for (const Line &copy : backups.copies) {
        auto same = [&copy](const std::string &path) { return EqualsNoCase(path, copy.text); };
        auto under = [&copy](const std::string &tree) { return StartsWithNoCase(copy.text, tree); };
        if (copy.text.empty() || std::any_of(backups.installed.begin(), backups.installed.end(), same) ||
            std::any_of(backups.trees.begin(), backups.trees.end(), under))
            continue;
        Warn(check, copy.offset, "the backup copy " + copy.text + " is installed by no record: an uninstall leaves "
                                 "it behind, and its folder with it (record it with \"File Copy: \" after the record it "
                                 "backs up)");
    }
}

// INI files the log records as created, and entries it records as changed in them, each with its
// section: an entry changed in a file that its own or a later section creates is never written
// back, since every run that would write it deletes the file (an earlier section's file stays in a
// rollback, which writes the entry back).
struct IniLine {
    int32_t offset;
    std::string file;
    int section;
};

struct IniFiles {
    std::vector<IniLine> created;  // the "INI File: " line after each "INI New: "
    std::vector<IniLine> changed;  // each "INI File: " line of a changed entry
    bool afterNew = false;
};

void NoteIniFiles(IniFiles &ini, const Line &line, int section) {
    if (StartsWithNoCase(line.text, keyword::iniFile)) {
        IniLine file{line.offset, line.text.substr(keyword::iniFile.size()), section};
        (ini.afterNew ? ini.created : ini.changed).push_back(file);
    }
    ini.afterNew = StartsWithNoCase(line.text, keyword::iniNew);
}

void CheckIniFiles(Check &check, const IniFiles &ini, const std::vector<int32_t> &lineStarts) {
    for (const IniLine &entry : ini.changed) {
        for (const IniLine &file : ini.created) {
            if (file.section < entry.section || !EqualsNoCase(entry.file, file.file)) continue;
            Warn(check, entry.offset, "an entry of an INI file that the log records as created at line " +
                                          std::to_string(PositionOf(lineStarts, file.offset).line) +
                                          ", in this section or a later one: the uninstall deletes that file and "
                                          "writes nothing back into it (if the file was there before, drop its "
                                          "\"INI New: \" record)");
            break;
        }
    }
}

// Each stretch of lines that end with LF alone: the reader joins them into one line, and every
// record on them but the first is lost (a section line among them opens no section).
void CheckLineEnds(Check &check, const std::string &bytes, const std::vector<int32_t> &lineStarts) {
    int32_t first = -1, count = 0;
    for (size_t i = 0; i <= bytes.size(); i++) {
        bool lfAlone = i < bytes.size() && bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
        if (lfAlone) {
            if (first < 0) first = static_cast<int32_t>(i);
            count++;
            continue;
        }
        if (i < bytes.size() && bytes[i] != '\r') continue;  // the stretch goes on to the line's end
        if (first < 0) continue;
        int32_t line = PositionOf(lineStarts, first).line;
        std::string lines = count == 1 ? "a line ends" : "lines " + std::to_string(line) + " to " +
                                                             std::to_string(line + count - 1) + " end";
        Error(check, first, lines + " with LF alone: the reader joins them with the next line into one, and the "
                                    "records and section lines on the joined lines are lost");
        first = -1, count = 0;
    }
}

// The reasons that come from the machine's present state rather than from the log's text.
bool IsMachineState(const char *reason) {
    for (const char *each : {kFileGone, kRemovableDrive, kOverwriteNotCounted, kEntryWithoutValue}) {
        if (strcmp(reason, each) == 0) return true;
    }
    return false;
}

// The first line of the record at offset, as the log writes it.
std::string RecordLineAt(const LogText &log, int32_t offset) {
    for (const Line &line : log.lines)
        if (line.offset == offset) return line.text;
    return std::string();
}

// Lines the reader passed over that begin with a follow-up keyword: out of their record's order,
// or after a line that ended the record.
void CheckPassedOver(Check &check, const std::vector<PassedOverLine> &lines, const ReaderNotes &notes,
                     const std::string &bytes) {
    for (const PassedOverLine &line : lines) {
        if (Found(check, line.offset) || InLeftOutRecord(notes.leftOut, bytes, line.offset)) continue;
        for (std::string_view keyword : kFollowUpKeywords) {
            if (!StartsWithNoCase(line.text, keyword)) continue;
            std::string what = Quoted(keyword) + " line where no record expects it (out of its record's order, or "
                                                 "after a line that ended the record): the reader passes over it";
            if (keyword == keyword::regOld) what += ", and a changed value becomes a created one that the uninstall deletes";
            Error(check, line.offset, what);
            break;
        }
    }
}

// Each record left out, at the line that made the reader leave it out when that is one of its
// follow-up lines (or stands where one was expected), else at the record's first line; the
// record's own line is named when the place is another one.
void CheckLeftOut(Check &check, const LogText &log, const std::vector<LeftOutRecord> &leftOut,
                  const std::vector<int32_t> &lineStarts) {
    for (const LeftOutRecord &record : leftOut) {
        int32_t at = LeftOutPlace(record, log.bytes);
        std::string text = RecordLineAt(log, record.offset);
        if (text.empty()) text = std::string(record.keyword.substr(0, record.keyword.find(':')));
        std::string what = Quoted(text);
        if (at != record.offset) what += " (line " + std::to_string(PositionOf(lineStarts, record.offset).line) + ")";
        what += std::string(" is left out: ") + record.reason;
        // The slip check found on that line already says what is wrong there: it gets the reader's
        // consequence rather than a second line.
        auto same = std::find_if(check.findings.begin(), check.findings.end(),
                                 [at](const ReportEntry &each) { return each.offset == at && each.kind == "error"; });
        bool machineState = IsMachineState(record.reason);
        if (!machineState) what += "; the uninstall leaves what it names as it is";
        if (same != check.findings.end()) same->text += "; " + what;
        else if (machineState) Note(check, at, what);
        else Error(check, at, what);
    }
}

}  // namespace

Unreadable DescribeUnreadableLog(const char *logPath) {
    LogText log;
    if (!ReadLogText(logPath, log)) return {0, "the file cannot be opened"};
    if (log.bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return {0, "the file begins with a UTF-8 byte-order mark: the first line must begin with \"*** \""};
    if (log.lines.empty() || !StartsExactly(log.lines[0].text, keyword::sectionMark))
        return {log.lines.empty() ? 0 : log.lines[0].offset, "the first line does not begin with \"*** \""};
    size_t lf = log.bytes.find('\n');
    if (log.bytes.find('\r') == std::string::npos && lf != std::string::npos)
        return {static_cast<int32_t>(lf), "the lines end with LF alone: the reader sees one single line (end lines "
                                          "with CR LF)"};
    size_t before = FirstLineBeforeTitle(log.lines);
    if (before < log.lines.size()) return {log.lines[before].offset, BeforeTitleReason(log.lines[before])};
    if (TitleLine(log.lines) == log.lines.size())
        return {static_cast<int32_t>(log.bytes.size()), "no line after the first section line begins with \"Title:\""};
    if (size_t second = SecondTitleLine(log.lines); second < log.lines.size())
        return {log.lines[second].offset, "a second \"Title:\" line in one section: the \"*** \" line of an "
                                          "installation appended after it is missing, so its records would count as "
                                          "the earlier installation's and a rollback would undo both"};
    for (const Line &line : log.lines) {
        if (EqualsNoCase(line.text, "User Rights: Admin"))
            return {line.offset, "the log asks for administrator rights (\"User Rights: Admin\"), which this account lacks"};
    }
    return {0, "the reader refused the log"};
}

int CheckInstallLog(const char *logPath, const ReaderNotes &notes, bool strict) {
    LogText log;
    ReadLogText(logPath, log);
    std::vector<int32_t> lineStarts = LineStarts(log.bytes);
    Check check;
    CheckLineEnds(check, log.bytes, lineStarts);
    std::vector<std::string_view> keywords = AllKeywords();
    size_t before = FirstLineBeforeTitle(log.lines);
    if (before < log.lines.size())  // the reader took the log all the same: it passed over them
        Error(check, log.lines[before].offset, BeforeTitleReason(log.lines[before]) + ": the reader passes over "
                                               "every line up to the first \"Title:\" line");
    Section section = log.lines.empty() ? Section{} : OpenSection(log.lines[0]);
    Registry registry;
    Backups backups;
    IniFiles ini;
    int sectionNumber = 1;
    for (size_t i = TitleLine(log.lines) + 1; i < log.lines.size(); i++) {
        const Line &line = log.lines[i];
        if (StartsWithNoCase(line.text, keyword::sectionMark)) {
            CloseSection(check, section);
            section = OpenSection(line);
            sectionNumber++;
            continue;
        }
        section.nonAscii = section.nonAscii || HasNonAscii(line.text);
        CheckKeyword(check, line, keywords);
        CheckLeadingBlanks(check, line, keywords);
        CheckValueEdges(check, line);
        NoteRegistry(registry, line);
        NoteBackups(check, backups, line);
        NoteIniFiles(ini, line, sectionNumber);
    }
    CloseSection(check, section);
    CheckRegistry(check, registry, lineStarts);
    CheckBackups(check, backups);
    CheckIniFiles(check, ini, lineStarts);
    CheckPassedOver(check, notes.passedOver, notes, log.bytes);
    CheckLeftOut(check, log, notes.leftOut, lineStarts);
    std::stable_sort(check.findings.begin(), check.findings.end(),
                     [](const ReportEntry &a, const ReportEntry &b) { return a.offset < b.offset; });
    int failures = 0;
    for (const ReportEntry &finding : check.findings) {
        report.entries.push_back(finding);
        if (finding.kind != "note" || strict) failures++;
    }
    return failures ? 1 : 0;
}
