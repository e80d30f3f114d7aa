// kuninst-log: reads an install log with the uninstaller's own reader and prints the whole item
// model, what an uninstall would do with it (preview), the slips an author made in it (check), or
// what of it is still on the machine (leftovers), in the formats described in docs/kuninst-log.md.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/runstate.h"
#include "base/text.h"
#include "base/version.h"
#include "leftovers.h"
#include "log/dump.h"
#include "log/model.h"
#include "log/reader.h"
#include "notes.h"
#include "preview.h"
#include "report.h"
#include "shell/settings.h"
#include "ui/pages.h"
#include "watch.h"

static const char kUsage[] =
    "usage: kuninst-log [options] LOGPATH\n"
    "       kuninst-log preview [--automatic|--rollback|--custom-all] [--settings INI] [options] LOGPATH\n"
    "       kuninst-log check [--strict] [options] LOGPATH\n"
    "       kuninst-log leftovers [--rollback] [options] LOGPATH\n"
    "Reads an install log as the uninstaller does and prints its item model; or (preview) what a\n"
    "silent uninstall would do to this machine with it, phase by phase; or (check) the slips in it\n"
    "that make the uninstall do otherwise than meant, as FILE:LINE:COLUMN: error|warning|note: ...;\n"
    "or (leftovers) what of it is still on this machine. Changes nothing. Options may stand anywhere\n"
    "before \"--\"; LOGPATH \"-\" reads the log from standard input.\n"
    "  --settings INI   (preview) the uninstaller's settings file, for the keys that change what it does\n"
    "  --strict         (check) notes of the machine's state count as failures too\n"
    "  --format=json    (check, preview, leftovers) one JSON object instead of text lines\n"
#ifndef _WIN32
    "  --root DIR       the folder that stands for the drives: C:\\ is DIR/C/ (docs/kuninst-log.md)\n"
#endif
    "  --version        the version of Korvel Uninstall it was built with\n"
    "  --help           this text\n"
    "Status: 0 clean, 1 findings (check) or something left (leftovers), 2 log refused, 3 usage.\n";

// Exit statuses, the same for every command and both builds.
enum : int { EXIT_DONE = 0, EXIT_FOUND = 1, EXIT_UNREADABLE = 2, EXIT_USAGE = 3 };

enum class Command { model, preview, check, leftovers };

struct Arguments {
    Command command = Command::model;
    PreviewRun run{METHOD_AUTOMATIC, false, false};
    const char *runOption = nullptr;  // the run option given
    const char *format = nullptr;     // the --format value given
    bool strict = false;
    bool help = false;
    const char *logPath = nullptr;
};

// The value of a line printed with the model, escaped as the dump's values are.
static void PrintLine(std::string &out, const char *name, const std::string &value) {
    out += name;
    out += '=';
    AppendEscaped(out, value);
    out += '\n';
}

// The notes of the reader's one run.
static ReaderNotes notes;
static void NoteLeftOut(const LeftOutRecord &record) { notes.leftOut.push_back(record); }
static void NotePassedOver(int32_t offset, const char *line) { notes.passedOver.push_back({offset, line}); }
static void NoteShown(bool box, const char *text, const char *caption) {
    if (!box) {
        notes.windowCaption = caption;
        return;
    }
    notes.boxes++;
    notes.boxText = text;
    notes.boxCaption = caption;
}

// The keyword without its closing colon and blank ("RegDB Key"), as the output names a record.
static std::string RecordName(std::string_view keyword) {
    while (!keyword.empty() && (keyword.back() == ' ' || keyword.back() == ':')) keyword.remove_suffix(1);
    return std::string(keyword);
}

static bool TakeCommand(const char *word, Command &command) {
    static const struct {
        const char *name;
        Command command;
    } kCommands[] = {{"preview", Command::preview}, {"check", Command::check}, {"leftovers", Command::leftovers}};
    for (const auto &each : kCommands) {
        if (strcmp(word, each.name) != 0) continue;
        command = each.command;
        return true;
    }
    return false;
}

static bool TakeRunOption(const char *option, Arguments &arguments, std::string &error) {
    static const struct {
        const char *name;
        PreviewRun run;
    } kRuns[] = {{"--automatic", {METHOD_AUTOMATIC, false, false}},
                 {"--rollback", {METHOD_AUTOMATIC, true, false}},
                 {"--custom-all", {METHOD_CUSTOM, false, true}}};
    for (const auto &each : kRuns) {
        if (strcmp(option, each.name) != 0) continue;
        if (arguments.runOption && strcmp(arguments.runOption, option) != 0)
            error = std::string(arguments.runOption) + " and " + option + " together";
        arguments.run = each.run;
        arguments.runOption = each.name;
        return true;
    }
    return false;
}

// --strict and --format=text|json; false when the option is none of them.
static bool TakeOutputOption(const char *option, Arguments &arguments, std::string &error) {
    static const char kFormat[] = "--format=";
    if (strcmp(option, "--strict") == 0) return arguments.strict = true;
    if (strncmp(option, kFormat, sizeof kFormat - 1) != 0) return false;
    const char *format = option + sizeof kFormat - 1;
    if (strcmp(format, "text") != 0 && strcmp(format, "json") != 0)
        error = std::string("unknown format ") + format + " (text or json)";
    else if (arguments.format && strcmp(arguments.format, format) != 0)
        error = std::string("--format=") + arguments.format + " and --format=" + format + " together";
    arguments.format = format;
    return true;
}

// The options that do not fit the command; empty when all do.
static std::string Conflicts(const Arguments &arguments) {
    bool runAllowed = arguments.command == Command::preview ||
                      (arguments.command == Command::leftovers && arguments.run.rollback);
    if (arguments.runOption && !runAllowed) return std::string("this command takes no ") + arguments.runOption;
    if (arguments.strict && arguments.command != Command::check) return "--strict is for check only";
    if (arguments.format && strcmp(arguments.format, "json") == 0 && arguments.command == Command::model)
        return "the model has one format: --format=json is for check, preview and leftovers";
    return std::string();
}

// The command, its run option and the log path, in any order (the platform's options are already
// taken): the first word that names a command is the command. False with a reason on anything else.
static bool ParseArguments(int argc, char **argv, Arguments &arguments, std::string &error) {
    bool commandTaken = false, optionsEnded = false;
    for (int i = 1; i < argc && error.empty(); i++) {
        const char *arg = argv[i];
        if (!optionsEnded && strcmp(arg, "--") == 0) {
            optionsEnded = true;  // what follows is the log path, whatever it looks like
        } else if (!optionsEnded && (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0)) {
            arguments.help = true;
        } else if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
            if (!TakeRunOption(arg, arguments, error) && !TakeOutputOption(arg, arguments, error) && error.empty())
                error = std::string("unknown option ") + arg;
        } else if (!optionsEnded && !commandTaken && TakeCommand(arg, arguments.command)) {
            commandTaken = true;  // a log named like a command is given as .\check
        } else if (arguments.logPath) {
            error = "one log path only";
        } else {
            arguments.logPath = arg;
        }
    }
    if (arguments.help || !error.empty()) return error.empty();
    if (!arguments.logPath) error = "no log path";
    else error = Conflicts(arguments);
    return error.empty();
}

// A log the reader refused: where and why, what it showed, and no model.
static void PrintUnreadable(const char *logPath, std::string &out) {
    Unreadable why = DescribeUnreadableLog(logPath);
    out += "failure.offset=" + std::to_string(why.offset) + "\n";
    PrintLine(out, "failure.reason", why.reason);
}

static void PrintShown(std::string &out) {
    PrintLine(out, "windowCaption", notes.windowCaption);
    out += "messageBox.count=" + std::to_string(notes.boxes) + "\n";
    if (!notes.boxes) return;
    PrintLine(out, "messageBox.text", notes.boxText);
    PrintLine(out, "messageBox.caption", notes.boxCaption);
}

static void PrintLeftOut(std::string &out) {
    out += "leftOut.count=" + std::to_string(notes.leftOut.size()) + "\n";
    for (size_t i = 0; i < notes.leftOut.size(); i++) {
        std::string prefix = "leftOut[" + std::to_string(i) + "].";
        out += prefix + "offset=" + std::to_string(notes.leftOut[i].offset) + "\n";
        PrintLine(out, (prefix + "record").c_str(), RecordName(notes.leftOut[i].keyword));
        PrintLine(out, (prefix + "reason").c_str(), notes.leftOut[i].reason);
    }
}

// The log as read: its bytes' line starts, for the line numbers of the output.
struct LogLines {
    const char *name;  // as the output names the log: its path, or <stdin>
    std::vector<int32_t> starts;
};

// The records the reader left out, as the preview lists them: at the line that made the reader
// leave each out, with the record's first line.
static std::vector<ReportEntry> LeftOutEntries(const std::string &bytes, const LogLines &lines) {
    std::vector<ReportEntry> entries;
    for (const LeftOutRecord &record : notes.leftOut) {
        ReportEntry entry;
        entry.kind = "left out";
        entry.offset = LeftOutPlace(record, bytes);
        entry.action = "left out";
        entry.item = LineTextAt(bytes, record.offset);
        entry.why = record.reason;
        entry.text = "left out: ";
        AppendEscaped(entry.text, entry.item);
        entry.text += " (line " + std::to_string(PositionOf(lines.starts, entry.offset).line) + ": " + entry.why + ")";
        entries.push_back(entry);
    }
    return entries;
}

static const char *CommandName(Command command) {
    switch (command) {
    case Command::preview: return "preview";
    case Command::check: return "check";
    case Command::leftovers: return "leftovers";
    case Command::model: break;
    }
    return "model";
}

// The report as text lines: check's findings as FILE:LINE:COLUMN: kind: what [offset N], the other
// commands' lines as they are (those under a heading indented by two blanks).
static void PrintReportText(Command command, const LogLines &lines, std::string &out) {
    for (const ReportEntry &entry : report.entries) {
        if (command == Command::check) {
            LogPosition at = PositionOf(lines.starts, entry.offset);
            out += std::string(lines.name) + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
                   entry.kind + ": ";
            AppendEscaped(out, entry.text);
            out += " [offset " + std::to_string(entry.offset) + "]\n";
            continue;
        }
        bool indented = entry.kind != "heading" && (command == Command::preview);
        out += (indented ? "  " : "") + entry.text + "\n";
    }
}

// A refused log, as check words it: one error at the place that made the reader refuse it.
static void AddRefusal(const char *logPath) {
    Unreadable why = DescribeUnreadableLog(logPath);
    ReportEntry entry;
    entry.kind = "error";
    entry.offset = why.offset;
    entry.text = "the log is refused: " + why.reason;
    if (notes.boxes) entry.text += " (the uninstall says \"" + notes.boxText + "\")";
    report.entries.push_back(entry);
}

// Prints what the command makes of the log just read; returns the exit status.
static int Report(const Arguments &arguments, int result, const char *logDirectory, const LogLines &lines,
                  const std::string &bytes, std::string &out) {
    bool json = arguments.format && strcmp(arguments.format, "json") == 0;
    int status = EXIT_DONE;
    if (result != 0 && (json || arguments.command == Command::check)) {
        AddRefusal(arguments.logPath);
        status = EXIT_UNREADABLE;
    } else if (result != 0) {
        // Every command reports a refused log alike: where and why, and nothing of a model.
        PrintLine(out, "log", lines.name);
        out += "result=1\n";
        PrintUnreadable(arguments.logPath, out);
        PrintShown(out);
        return EXIT_UNREADABLE;
    } else {
        switch (arguments.command) {
        case Command::preview:
            PreviewUninstall(arguments.run, arguments.logPath, lines.name, LeftOutEntries(bytes, lines));
            break;
        case Command::check: status = CheckInstallLog(arguments.logPath, notes, arguments.strict); break;
        case Command::leftovers: status = ListLeftovers(arguments.logPath, arguments.run.rollback); break;
        case Command::model:
            PrintLine(out, "log", lines.name);
            DumpItemModel(result, logDirectory, out);
            PrintShown(out);
            PrintLeftOut(out);
            return EXIT_DONE;
        }
    }
    if (json) AppendReportJson(out, CommandName(arguments.command), lines.name, status, lines.starts);
    else PrintReportText(arguments.command, lines, out);
    return status;
}

// Takes "--settings INI" from anywhere in argv: the settings file the preview reads as the
// uninstaller beside it would. False with a reason when the path is missing or does not fit.
static bool TakeSettings(int &argc, char **argv, std::string &error) {
    static char settingsPath[TEXT_SIZE];
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--settings") != 0) continue;
        if (i + 1 >= argc) return error = "--settings needs a file", false;
        if (!CopyText(settingsPath, argv[i + 1])) return error = "the settings path is too long", false;
        runState.settingsPath = settingsPath;
        for (int j = i; j + 2 <= argc; j++) argv[j] = argv[j + 2];
        argc -= 2;
        return true;
    }
    return true;
}

bool CopyStandardInput(const char *hostPath, std::string &error) {
    FILE *file = fopen(hostPath, "wb");
    if (!file) return error = "the temporary copy of standard input cannot be made", false;
    char block[4096];
    bool whole = true;
    for (size_t got; (got = fread(block, 1, sizeof block, stdin)) > 0;)
        whole = whole && fwrite(block, 1, got, file) == got;  // a short write is a failure
    whole = fclose(file) == 0 && whole && !ferror(stdin);
    if (!whole) error = "standard input could not be copied whole";
    return whole;
}

int main(int argc, char **argv) {
    PrepareOutput();
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        printf("kuninst-log %s (%s)\n", KU_VERSION_TEXT, KU_PRODUCT_NAME);
        return 0;
    }
    std::string error;
    Arguments arguments;
    if (!TakeSettings(argc, argv, error) || !TakePlatformOptions(argc, argv, error) ||
        !ParseArguments(argc, argv, arguments, error)) {
        fprintf(stderr, "kuninst-log: %s\n%s", error.c_str(), kUsage);
        return EXIT_USAGE;
    }
    if (arguments.help) {
        fputs(kUsage, stdout);
        return EXIT_DONE;
    }
    SettlePlatform();
    // Without a settings file every key keeps its default, as beside an uninstaller without one.
    if (runState.settingsPath) ReadRunSettings();
    if (!AllocateItemModel()) {
        fprintf(stderr, "kuninst-log: out of memory\n");
        return EXIT_UNREADABLE;
    }
    // The reader opens a log by its path: standard input is read from a copy of it.
    std::string storedInput;
    LogLines lines{arguments.logPath, {}};
    if (strcmp(arguments.logPath, "-") == 0) {
        if (!StoreStandardInput(storedInput, error)) {
            fprintf(stderr, "kuninst-log: %s\n", error.c_str());
            return EXIT_UNREADABLE;
        }
        arguments.logPath = storedInput.c_str();
        lines.name = "<stdin>";
    }
    std::string bytes;
    ReadLogBytes(arguments.logPath, bytes);
    lines.starts = LineStarts(bytes);
    char logDirectory[TEXT_SIZE] = "";
    leftOutRecordNote = NoteLeftOut;
    passedOverLineNote = NotePassedOver;
    shownNote = NoteShown;
    BeginWatch();
    int result = ReadInstallLog(arguments.logPath, logDirectory);
    EndWatch();
    std::string out;
    int status = Report(arguments, result, logDirectory, lines, bytes, out);
    fwrite(out.data(), 1, out.size(), stdout);
    FreeItemModel();
    if (!storedInput.empty()) DropStoredInput(storedInput);
    return status;
}
