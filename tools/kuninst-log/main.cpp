// kuninst-log: reads an install log with the uninstaller's own reader and prints the whole item
// model in the line format described in docs/kuninst-log.md.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "log/dump.h"
#include "log/model.h"
#include "log/reader.h"
#include "base/runstate.h"
#include "base/text.h"
#include "preview.h"
#include "shell/settings.h"
#include "ui/pages.h"
#include "watch.h"

static const char kUsage[] =
    "usage: kuninst-log [options] LOGPATH\n"
    "       kuninst-log preview [--automatic|--rollback|--custom-all] [--settings INI] [options] LOGPATH\n"
    "Reads an install log as the uninstaller does and prints its item model, or (preview) what a\n"
    "silent uninstall would do to this machine with it, phase by phase, changing nothing.\n"
    "  --settings INI   (preview) the uninstaller's settings file, for the keys that change what it does\n"
#ifndef _WIN32
    "  --root DIR   the folder that stands for the drives: C:\\ is DIR/C/\n"
#endif
    "";

// The value of a line printed with the model: bytes below 0x20 and ^ escaped as in the dump.
static void PrintLine(std::string &out, const char *name, const std::string &value) {
    out += name;
    out += '=';
    for (unsigned char c : value) {
        if (c < 0x20 || c == 0x7F || c == '^') {
            char escape[4];
            snprintf(escape, sizeof escape, "^%02X", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '\n';
}

// The records the reader left out, in the order it met them.
static std::vector<LeftOutRecord> leftOut;
static void NoteLeftOut(const LeftOutRecord &record) { leftOut.push_back(record); }

// The keyword without its closing colon and blank ("RegDB Key"), as the output names a record.
static std::string RecordName(std::string_view keyword) {
    while (!keyword.empty() && (keyword.back() == ' ' || keyword.back() == ':')) keyword.remove_suffix(1);
    return std::string(keyword);
}

// Takes "preview" and its run option from the front of argv; false on an unknown run option.
static bool TakePreview(int &argc, char **argv, bool &previewing, PreviewRun &run) {
    run = PreviewRun{METHOD_AUTOMATIC, false, false};
    previewing = argc > 1 && strcmp(argv[1], "preview") == 0;
    if (!previewing) return true;
    int taken = 1;
    if (argc > 2 && argv[2][0] == '-' && argv[2][1] == '-' && strcmp(argv[2], "--root") != 0) {
        taken = 2;
        if (strcmp(argv[2], "--rollback") == 0)
            run.rollback = true;
        else if (strcmp(argv[2], "--custom-all") == 0)
            run = PreviewRun{METHOD_CUSTOM, false, true};
        else if (strcmp(argv[2], "--automatic") != 0)
            return false;
    }
    for (int i = 1; i + taken < argc + 1; i++) argv[i] = argv[i + taken];
    argc -= taken;
    return true;
}

// Takes "--settings INI" from argv: the settings file the uninstaller would read beside itself,
// read once the platform is settled. False when the path does not fit.
static bool TakeSettings(int &argc, char **argv) {
    static char settingsPath[TEXT_SIZE];
    for (int i = 1; i + 1 < argc; i++) {
        if (strcmp(argv[i], "--settings") != 0) continue;
        if (!CopyText(settingsPath, argv[i + 1])) return false;  // a cut path names another file
        runState.settingsPath = settingsPath;
        for (int j = i; j + 2 <= argc; j++) argv[j] = argv[j + 2];
        argc -= 2;
        return true;
    }
    return true;
}

int main(int argc, char **argv) {
    std::string error;
    bool previewing = false;
    PreviewRun run;
    bool settingsTaken = argc > 1 && strcmp(argv[1], "preview") == 0 ? TakeSettings(argc, argv) : true;
    if (!settingsTaken || !TakePreview(argc, argv, previewing, run) || !TakePlatformOptions(argc, argv, error) ||
        argc != 2 || argv[1][0] == '-') {
        fprintf(stderr, "%s%s", error.empty() ? "" : (error + "\n").c_str(), kUsage);
        return 2;
    }
    SettlePlatform();
    // Without a settings file every key keeps its default, as beside an uninstaller without one.
    if (runState.settingsPath) ReadRunSettings();
    if (!AllocateItemModel()) {
        fprintf(stderr, "kuninst-log: out of memory\n");
        return 2;
    }
    char logDirectory[TEXT_SIZE] = "";
    leftOutRecordNote = NoteLeftOut;
    BeginWatch();
    int result = ReadInstallLog(argv[1], logDirectory);
    Watched watched = EndWatch();

    std::string out;
    if (previewing && result == 0) {
        PreviewUninstall(run, argv[1], out);
        fwrite(out.data(), 1, out.size(), stdout);
        FreeItemModel();
        return 0;
    }
    PrintLine(out, "log", argv[1]);
    DumpItemModel(result, logDirectory, out);
    PrintLine(out, "windowCaption", watched.windowCaption);
    out += "messageBox.count=" + std::to_string(watched.boxes) + "\n";
    if (watched.boxes) {
        PrintLine(out, "messageBox.text", watched.boxText);
        PrintLine(out, "messageBox.caption", watched.boxCaption);
    }
    out += "leftOut.count=" + std::to_string(leftOut.size()) + "\n";
    for (size_t i = 0; i < leftOut.size(); i++) {
        std::string prefix = "leftOut[" + std::to_string(i) + "].";
        out += prefix + "offset=" + std::to_string(leftOut[i].offset) + "\n";
        PrintLine(out, (prefix + "record").c_str(), RecordName(leftOut[i].keyword));
        PrintLine(out, (prefix + "reason").c_str(), leftOut[i].reason);
    }
    fwrite(out.data(), 1, out.size(), stdout);
    FreeItemModel();
    return result == 0 ? 0 : 1;
}
