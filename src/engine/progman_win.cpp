#include "engine/progman.h"

#include <windows.h>
#include <ddeml.h>

#include <cstring>

#include "base/pump.h"
#include "base/sizes.h"
#include "base/text.h"
#include "engine/gate.h"

namespace {
constexpr DWORD kRequestTimeout = 5000;  // milliseconds
constexpr DWORD kCommandTimeout = 1000;
constexpr size_t kDdeNameSize = TEXT_SIZE;  // DDE string handles hold at most 255 characters
constexpr DWORD kQuietTime = 50;       // milliseconds without a message that end a settling pump
constexpr DWORD kSettleLimit = 500;    // milliseconds a settling pump lasts at most

// The conversation with Program Manager, for the whole run.
struct ProgramManager {
    DWORD instance;     // 0 until DDE was initialised
    HCONV conversation;  // null when no shell answered
    char *groups;       // the "GROUPS" answer
    char **groupTexts;  // one description per group that answered, groupCount of them
    int32_t groupCount;
};
ProgramManager programManager;

// The program is a client only and serves nothing: every transaction offered to it is refused.
HDDEDATA CALLBACK ClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

// Handles the messages a request left behind until none has come for a moment. Under Wine they can
// arrive a little after the data; a transaction started before they are handled fails with
// DMLERR_NOTPROCESSED or is answered with what belonged to the one before, so that every later
// command runs an answer behind. On Windows the queue is simply quiet.
void SettleConversation() {
    DWORD start = GetTickCount();
    do {
        DispatchWaitingMessages(nullptr);
    } while (MsgWaitForMultipleObjects(0, nullptr, FALSE, kQuietTime, QS_ALLINPUT) != WAIT_TIMEOUT &&
             GetTickCount() - start < kSettleLimit);
    DispatchWaitingMessages(nullptr);
}

char *HeapText(DWORD size) { return static_cast<char *>(HeapAlloc(GetProcessHeap(), 0, size + 1)); }
void FreeHeap(void *block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

// The text Program Manager gives for item, as a terminated heap copy of its whole answer; null
// when it gives none.
char *RequestText(const char *item) {
    HSZ name = DdeCreateStringHandleA(programManager.instance, item, CP_WINANSI);
    if (!name) return nullptr;
    HDDEDATA data = DdeClientTransaction(nullptr, 0, programManager.conversation, name, CF_TEXT, XTYP_REQUEST,
                                         kRequestTimeout, nullptr);
    DdeFreeStringHandle(programManager.instance, name);
    SettleConversation();
    if (!data) return nullptr;
    DWORD size = DdeGetData(data, nullptr, 0, 0);
    char *text = size < 0x7fffffff ? HeapText(size) : nullptr;  // room for the terminator too
    if (text) {
        DWORD got = DdeGetData(data, reinterpret_cast<LPBYTE>(text), size, 0);
        text[got <= size ? got : size] = '\0';  // the answer need not end with a terminator
    }
    DdeFreeDataHandle(data);
    return text;
}

int32_t CountGroupNames(std::string_view groups) {
    int32_t count = 0;
    for (size_t position = 0; position < groups.size() && count < INT32_MAX; count++) NextGroupName(groups, &position);
    return count;
}

// Fetches the description of every group named in the "GROUPS" answer; a group whose request
// gives nothing takes no slot.
void FetchGroupTexts() {
    std::string_view groups = programManager.groups;
    int32_t capacity = CountGroupNames(groups);
    if (capacity == 0) return;
    programManager.groupTexts = static_cast<char **>(HeapAlloc(GetProcessHeap(), 0, sizeof(char *) * static_cast<size_t>(capacity)));
    if (!programManager.groupTexts) return;
    size_t position = 0;
    while (position < groups.size() && programManager.groupCount < capacity) {
        char name[kDdeNameSize];
        if (!CopyText(name, NextGroupName(groups, &position))) continue;  // no DDE name can hold it
        char *text = RequestText(name);
        if (text) programManager.groupTexts[programManager.groupCount++] = text;
    }
}

bool ForwardCommand(const char *command, void *) { return SendProgramManagerCommand(command); }
}  // namespace

void ConnectProgramManager() {
    if (programManager.instance) return;  // once per run
    DWORD instance = 0;
    if (DdeInitializeA(&instance, ClientCallback, APPCMD_CLIENTONLY | CBF_FAIL_ALLSVRXACTIONS, 0) != DMLERR_NO_ERROR)
        return;
    programManager.instance = instance;
    HSZ service = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
    if (!service) return;
    programManager.conversation = DdeConnect(instance, service, service, nullptr);
    DdeFreeStringHandle(instance, service);
    DispatchWaitingMessages(nullptr);
    if (!programManager.conversation) return;  // no shell answers: no icon can be removed
    programManager.groups = RequestText("GROUPS");
    if (programManager.groups) FetchGroupTexts();
}

void RemoveProgramManagerIcon(int32_t position) {
    if (!IconList.items || position < 0 || position >= IconList.count || !IconList.items[position]) return;
    const IconItem &icon = *IconList.items[position];
    for (int32_t i = 0; i < programManager.groupCount; i++)
        RemoveIconFromGroup(programManager.groupTexts[i], icon, ForwardCommand, nullptr);
}

// Counts the item deletions a removal would send.
static bool CountDeletion(const char *command, void *context) {
    if (strstr(command, "[DeleteItem(")) ++*static_cast<int32_t *>(context);
    return true;  // as if the shell had carried it out, so that the search goes on as a removal would
}

bool ProgramManagerHasIcon(int32_t position) {
    if (!IconList.items || position < 0 || position >= IconList.count || !IconList.items[position]) return false;
    int32_t deletions = 0;
    for (int32_t i = 0; i < programManager.groupCount; i++) {
        // The search marks what it finds: it runs on a copy, so that the fetched text stays whole.
        DWORD size = static_cast<DWORD>(strlen(programManager.groupTexts[i]));
        char *copy = HeapText(size);
        if (!copy) continue;
        memcpy(copy, programManager.groupTexts[i], size + 1);
        RemoveIconFromGroup(copy, *IconList.items[position], CountDeletion, &deletions);
        FreeHeap(copy);
    }
    return deletions > 0;
}

bool SendProgramManagerCommand(const char *command) {
    if (!programManager.conversation) return false;
    // A command the shell refuses or does not answer in time is not repeated; the caller decides
    // what depends on it.
    bool done = GateSendProgramManagerCommand(programManager.instance, programManager.conversation, command,
                                              kCommandTimeout);
    DispatchWaitingMessages(nullptr);
    return done;
}

void DisconnectProgramManager() {
    if (programManager.conversation) DdeDisconnect(programManager.conversation);
    programManager.conversation = nullptr;
}

void UninitializeProgramManager() {
    if (programManager.instance) DdeUninitialize(programManager.instance);
    for (int32_t i = 0; i < programManager.groupCount; i++) FreeHeap(programManager.groupTexts[i]);
    FreeHeap(programManager.groupTexts);
    FreeHeap(programManager.groups);
    programManager = ProgramManager();
}
