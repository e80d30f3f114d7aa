// What kuninst-log needs from the platform: the command line's extra options, and a stand-in for
// the background window that notes its caption and answers the reader's message box.
#pragma once
#include <string>

#include "log/model.h"

struct Watched {
    std::string windowCaption;
    int boxes = 0;
    std::string boxText;
    std::string boxCaption;
};

// TakePlatformOptions - removes the platform's options from argv (natively: --root DIR, the
// folder that stands for the drives). Returns false with a reason on a bad option.
bool TakePlatformOptions(int &argc, char **argv, std::string &error);

// SettlePlatform - the platform and shell version as the program settles them at start-up.
void SettlePlatform();

// BeginWatch - makes the stand-in background window and starts answering message boxes.
void BeginWatch();

// EndWatch - what the reader showed; removes the stand-in window.
Watched EndWatch();

// IsFileInUse - whether another program holds path open, so that a removal would leave it (and a
// restore would wait for the next restart). Opens and closes the file, changing nothing; never
// true natively, where no program holds a file.
bool IsFileInUse(const char *path);

// CounterLoweredBefore - the outcome (1 keep, 2 remove) an earlier, stopped run on the log at
// logPath noted when it lowered path's shared counter, or 0: the run started again takes it and
// lowers nothing. Never natively, where no run notes anything.
int32_t CounterLoweredBefore(const char *logPath, const char *path);

// PutBackBefore - whether an earlier, stopped run on the log at logPath noted that it put path's
// backup back; never natively.
bool PutBackBefore(const char *logPath, const char *path);

// PrepareOutput - makes standard output write each LF as it is (no CR added), so that both builds
// print the same bytes.
void PrepareOutput();

// ServiceExists - whether the service manager knows a service of this name; never natively.
bool ServiceExists(const char *name);

// ServiceCommandLine - the command line the service manager starts the service name with, into
// commandLine; false where no such service is known (always natively).
bool ServiceCommandLine(const char *name, std::string &commandLine);

// IconExists - whether Program Manager holds the icon (an item of its group with its name or its
// command line); never natively, and never where no shell answers Program Manager's requests.
bool IconExists(const IconItem &icon);

// CopyStandardInput - copies standard input, byte for byte, into the file at hostPath (a path of
// the system the tool runs on); false with a reason when it cannot be copied whole. Both builds'
// StoreStandardInput use it.
bool CopyStandardInput(const char *hostPath, std::string &error);

// StoreStandardInput - copies standard input, byte for byte, into a file of the tool's own in the
// temporary folder (natively C:\WINDOWS\TEMP\ under the root, made when missing), since the
// reader reads a log by its path; path receives the file's Windows path. False with a reason.
bool StoreStandardInput(std::string &path, std::string &error);

// DropStoredInput - removes the file StoreStandardInput made: the tool's own, no file of the machine.
void DropStoredInput(const std::string &path);
