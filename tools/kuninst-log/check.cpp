// kuninst-log check: the slips an installer author makes in an install log that the reader takes
// without a word and that change what the uninstall does, found line by line with the reader's own
// line reader, keywords and record table, and the reader's notes of what it passed over and left out.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/text.h"
#include "log/dump.h"
#include "log/linereader.h"
#include "log/scan.h"
#include "notes.h"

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
    HFILE file = _lopen(logPath, OF_READ);
    if (file == HFILE_ERROR) return false;
    char block[READ_BLOCK_SIZE];
    for (;;) {
        int got = static_cast<int>(_lread(file, block, sizeof block));  // HFILE_ERROR is -1
        if (got <= 0) break;
        log.bytes.append(block, static_cast<size_t>(got));
    }
    _lclose(file);
    file = _lopen(logPath, OF_READ);  // again from its start, for the line reader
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

size_t FirstLfAlone(const std::string &bytes) {
    for (size_t i = 0; i < bytes.size(); i++) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return i;
    }
    return std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// Findings

struct Finding {
    int32_t offset;
    const char *kind;  // "warning" or "note"
    std::string text;
};

struct Check {
    std::vector<Finding> findings;
    std::vector<int32_t> warnedLines;  // offsets of lines already warned about
};

void Warn(Check &check, int32_t offset, const std::string &text) {
    check.findings.push_back(Finding{offset, "warning", text});
    check.warnedLines.push_back(offset);
}

bool Warned(const Check &check, int32_t offset) {
    return std::find(check.warnedLines.begin(), check.warnedLines.end(), offset) != check.warnedLines.end();
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Every keyword a line can begin with: the reader's records and their follow-up lines.
std::vector<std::string_view> AllKeywords() {
    std::vector<std::string_view> all;
    for (size_t i = 0; !RecordKeyword(i).empty(); i++) all.push_back(RecordKeyword(i));
    for (std::string_view each : kFollowUpKeywords) all.push_back(each);
    return all;
}

// A keyword in another letter case (the reader tells some records apart by the case of a letter),
// or one without the blank after its colon (the reader does not know such a line).
void CheckKeyword(Check &check, const Line &line, const std::vector<std::string_view> &keywords) {
    for (std::string_view keyword : keywords) {
        if (StartsWithNoCase(line.text, keyword)) {
            if (StartsExactly(line.text, keyword)) return;
            Warn(check, line.offset, Quoted(line.text.substr(0, keyword.size())) + " is " + Quoted(keyword) +
                                         " in another letter case: the reader tells some records apart by the case "
                                         "of their letters");
            return;
        }
        std::string_view bare = keyword.substr(0, keyword.size() - 1);
        if (keyword.back() != ' ' || !StartsWithNoCase(line.text, bare)) continue;
        Warn(check, line.offset, Quoted(bare) + " without the blank after its colon: the reader does not know "
                                                "the line and passes over it");
        return;
    }
}

// The keywords whose value is a path: a blank at its end stays part of the name.
constexpr std::string_view kPathKeywords[] = {
    keyword::fileCopy, keyword::shellLink, keyword::fileOverwrite, keyword::fileEdit, keyword::backupCopy,
    keyword::madeDir,  keyword::fileTree,  keyword::iniFile,       keyword::addDevice, keyword::selfRegister,
};

void CheckTrailingBlank(Check &check, const Line &line) {
    char last = line.text.back();
    if (last != ' ' && last != '\t') return;
    for (std::string_view keyword : kPathKeywords) {
        if (!StartsWithNoCase(line.text, keyword) || line.text.size() == keyword.size()) continue;
        Warn(check, line.offset, "the path ends with a blank: the file system drops it, but the reader keeps it in the "
                                 "text it compares, so a record of the same path without it is another item");
        return;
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

// A changed value of a type whose data cannot be empty, written back from an empty old value.
struct RegRecord {
    int32_t type = 0;
};

void CheckOldData(Check &check, const Line &line, RegRecord &reg) {
    if (StartsWithNoCase(line.text, keyword::regKey)) reg = RegRecord{};
    if (StartsWithNoCase(line.text, keyword::regType)) reg.type = ReadDecimal(line.text.c_str() + keyword::regType.size());
    if (!StartsWithNoCase(line.text, keyword::regOld) || line.text.size() > keyword::regOld.size()) return;
    if (reg.type != 3 && reg.type != 4) return;  // REG_DWORD and REG_BINARY hold data
    Warn(check, line.offset, "a changed REG_DWORD or REG_BINARY value without its old data: there is nothing to "
                             "write back");
}

// Backup copies that no record installs stay behind in an uninstall, and their folder with them.
struct Backups {
    std::vector<Line> copies;
    std::vector<std::string> installed;  // values of the installed-file records
    std::vector<std::string> trees;      // File Tree folders, with their backslash
};

void NoteBackups(Backups &backups, const Line &line) {
    for (std::string_view keyword : {keyword::fileCopy, keyword::shellLink, keyword::fileOverwrite}) {
        if (StartsWithNoCase(line.text, keyword)) backups.installed.push_back(line.text.substr(keyword.size()));
    }
    if (StartsWithNoCase(line.text, keyword::backupCopy))
        backups.copies.push_back(Line{line.offset, line.text.substr(keyword::backupCopy.size())});
    if (StartsWithNoCase(line.text, keyword::fileTree)) {
        std::string tree = line.text.substr(keyword::fileTree.size());
        if (tree.size() >= 4 && tree.compare(tree.size() - 4, 4, "\\*.*") == 0) tree.resize(tree.size() - 4);
        backups.trees.push_back(tree + "\\");
    }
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

void CheckLineEnds(Check &check, const std::string &bytes) {
    size_t lf = FirstLfAlone(bytes);
    if (lf != std::string::npos)
        Warn(check, static_cast<int32_t>(lf), "a line ends with LF alone: the reader joins it with the next line");
}

// Lines the reader passed over that begin with a follow-up keyword: out of their record's order,
// or after a line that ended the record.
void CheckPassedOver(Check &check, const std::vector<PassedOverLine> &lines) {
    for (const PassedOverLine &line : lines) {
        if (Warned(check, line.offset)) continue;
        for (std::string_view keyword : kFollowUpKeywords) {
            if (!StartsWithNoCase(line.text, keyword)) continue;
            std::string what = Quoted(keyword) + " line where no record expects it (out of its record's order, or "
                                                 "after a line that ended the record): the reader passes over it";
            if (keyword == keyword::regOld) what += ", and a changed value becomes a created one that the uninstall deletes";
            Warn(check, line.offset, what);
            break;
        }
    }
}

// The reasons that come from the machine's present state rather than from the log's text.
bool IsMachineState(const char *reason) {
    for (const char *each : {kFileGone, kRemovableDrive, kOverwriteNotCounted, kEntryWithoutValue}) {
        if (strcmp(reason, each) == 0) return true;
    }
    return false;
}

void CheckLeftOut(Check &check, const std::vector<LeftOutRecord> &leftOut) {
    for (const LeftOutRecord &record : leftOut) {
        std::string name(record.keyword.substr(0, record.keyword.find(':')));
        std::string text = name + " record left out: " + record.reason;
        if (IsMachineState(record.reason))
            check.findings.push_back(Finding{record.offset, "note", text});
        else
            Warn(check, record.offset, text);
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
    size_t lf = FirstLfAlone(log.bytes);
    if (log.bytes.find('\r') == std::string::npos && lf != std::string::npos)
        return {static_cast<int32_t>(lf), "the lines end with LF alone: the reader sees one single line (end lines "
                                          "with CR LF)"};
    if (TitleLine(log.lines) == log.lines.size()) {
        for (const Line &line : log.lines) {
            if (StartsWithNoCase(line.text, keyword::title))
                return {line.offset, "the title line must begin with \"Title:\" in this letter case"};
        }
        return {static_cast<int32_t>(log.bytes.size()), "no line after the first section line begins with \"Title:\""};
    }
    for (const Line &line : log.lines) {
        if (EqualsNoCase(line.text, "User Rights: Admin"))
            return {line.offset, "the log asks for administrator rights (\"User Rights: Admin\"), which this account lacks"};
    }
    return {0, "the reader refused the log"};
}

int CheckInstallLog(const char *logPath, const ReaderNotes &notes, std::string &out) {
    LogText log;
    ReadLogText(logPath, log);
    Check check;
    CheckLineEnds(check, log.bytes);
    std::vector<std::string_view> keywords = AllKeywords();
    Section section = log.lines.empty() ? Section{} : OpenSection(log.lines[0]);
    RegRecord reg;
    Backups backups;
    for (size_t i = TitleLine(log.lines) + 1; i < log.lines.size(); i++) {
        const Line &line = log.lines[i];
        if (StartsWithNoCase(line.text, keyword::sectionMark)) {
            CloseSection(check, section);
            section = OpenSection(line);
            continue;
        }
        section.nonAscii = section.nonAscii || HasNonAscii(line.text);
        CheckKeyword(check, line, keywords);
        CheckTrailingBlank(check, line);
        CheckOldData(check, line, reg);
        NoteBackups(backups, line);
    }
    CloseSection(check, section);
    CheckBackups(check, backups);
    CheckPassedOver(check, notes.passedOver);
    CheckLeftOut(check, notes.leftOut);
    std::stable_sort(check.findings.begin(), check.findings.end(),
                     [](const Finding &a, const Finding &b) { return a.offset < b.offset; });
    int warnings = 0;
    for (const Finding &finding : check.findings) {
        out += std::to_string(finding.offset) + ": " + finding.kind + ": ";
        AppendEscaped(out, finding.text);
        out += '\n';
        if (strcmp(finding.kind, "warning") == 0) warnings++;
    }
    return warnings ? 1 : 0;
}
