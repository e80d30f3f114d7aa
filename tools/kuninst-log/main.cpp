// kuninst-log: reads an install log with the uninstaller's own reader and prints the whole item
// model, what an uninstall would do with it (preview), the slips an author made in it (check), or
// what of it is still on the machine (leftovers), in the formats described in docs/kuninst-log.md.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/runstate.h"
#include "leftovers.h"
#include "log/dump.h"
#include "log/model.h"
#include "log/reader.h"
#include "base/runstate.h"
#include "base/version.h"
#include "notes.h"
#include "base/text.h"
#include "preview.h"
#include "shell/settings.h"
#include "ui/pages.h"
#include "watch.h"

static const char kUsage[] =
    "usage: kuninst-log [options] LOGPATH\n"
    "       kuninst-log preview [--automatic|--rollback|--custom-all] [--settings INI] [options] LOGPATH\n"
    "       kuninst-log check [options] LOGPATH\n"
    "       kuninst-log leftovers [--rollback] [options] LOGPATH\n"
    "Reads an install log as the uninstaller does and prints its item model; or (preview) what a\n"
    "silent uninstall would do to this machine with it, phase by phase; or (check) the slips in it\n"
    "that make the uninstall do otherwise than meant; or (leftovers) what of it is still on this\n"
    "machine. Changes nothing. Options may stand anywhere.\n"
    "  --settings INI   (preview) the uninstaller's settings file, for the keys that change what it does\n"
#ifndef _WIN32
    "  --root DIR   the folder that stands for the drives: C:\\ is DIR/C/\n"
#endif
    "  --help       this text\n";

// Exit statuses, the same for every command and both builds.
enum : int { EXIT_DONE = 0, EXIT_FOUND = 1, EXIT_UNREADABLE = 2, EXIT_USAGE = 3 };

enum class Command { model, preview, check, leftovers };

struct Arguments {
    Command command = Command::model;
    PreviewRun run{METHOD_AUTOMATIC, false, false};
    bool runOption = false;  // a run option was given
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

static bool TakeRunOption(const char *option, Arguments &arguments) {
    static const struct {
        const char *name;
        PreviewRun run;
    } kRuns[] = {{"--automatic", {METHOD_AUTOMATIC, false, false}},
                 {"--rollback", {METHOD_AUTOMATIC, true, false}},
                 {"--custom-all", {METHOD_CUSTOM, false, true}}};
    for (const auto &each : kRuns) {
        if (strcmp(option, each.name) != 0) continue;
        arguments.run = each.run;
        arguments.runOption = true;
        return true;
    }
    return false;
}

// The command, its run option and the log path, in any order (the platform's options are already
// taken): the first word that names a command is the command. False with a reason on anything else.
static bool ParseArguments(int argc, char **argv, Arguments &arguments, std::string &error) {
    bool commandTaken = false;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            arguments.help = true;
        } else if (arg[0] == '-' && arg[1] == '-') {
            if (!TakeRunOption(arg, arguments)) error = std::string("unknown option ") + arg;
        } else if (!commandTaken && TakeCommand(arg, arguments.command)) {
            commandTaken = true;  // a log named like a command is given as .\check
        } else if (arguments.logPath) {
            error = "one log path only";
        } else {
            arguments.logPath = arg;
        }
    }
    if (arguments.help || !error.empty()) return error.empty();
    bool allowed = arguments.command == Command::preview ||
                   (arguments.command == Command::leftovers && arguments.run.rollback);
    if (!arguments.logPath) error = "no log path";
    else if (arguments.runOption && !allowed) error = "this command takes no run option";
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

// Prints what the command makes of the log just read; returns the exit status.
static int Report(const Arguments &arguments, int result, const char *logDirectory, std::string &out) {
    if (result != 0) {
        // Every command reports a refused log alike: where and why, and nothing of a model.
        PrintLine(out, "log", arguments.logPath);
        out += "result=1\n";
        PrintUnreadable(arguments.logPath, out);
        PrintShown(out);
        return EXIT_UNREADABLE;
    }
    switch (arguments.command) {
    case Command::preview: PreviewUninstall(arguments.run, arguments.logPath, out); return EXIT_DONE;
    case Command::check: return CheckInstallLog(arguments.logPath, notes, out);
    case Command::leftovers: return ListLeftovers(arguments.logPath, arguments.run.rollback, out);
    case Command::model: break;
    }
    PrintLine(out, "log", arguments.logPath);
    DumpItemModel(result, logDirectory, out);
    PrintShown(out);
    PrintLeftOut(out);
    return EXIT_DONE;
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
    char logDirectory[TEXT_SIZE] = "";
    leftOutRecordNote = NoteLeftOut;
    passedOverLineNote = NotePassedOver;
    shownNote = NoteShown;
    BeginWatch();
    int result = ReadInstallLog(arguments.logPath, logDirectory);
    EndWatch();
    std::string out;
    int status = Report(arguments, result, logDirectory, out);
    fwrite(out.data(), 1, out.size(), stdout);
    FreeItemModel();
    return status;
}
