// Test fixture: a Program Manager stand-in that answers the DDE service "PROGMAN".
//   progman_server.exe <groups file> <record file> [<group it will not show>]
// The groups file holds group descriptions as Program Manager gives them, each ended by a line
// "@@". A request for "GROUPS" answers their names (from the first line of each, in double
// quotes) one a line; a request for a group's name answers its description; any other request
// fails. Every execute transaction is appended to the record file as one line, before it is
// acknowledged, so that the test sees each command once its transaction has returned. A ShowGroup
// of the group named by the third argument is recorded and refused, as by a shell that no longer
// has that group.
#include <windows.h>
#include <ddeml.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ready_signal.h"

namespace {
struct Group {
    std::string name;
    std::string text;
};

DWORD instance;
HSZ service;
std::vector<Group> groups;
std::string groupNames;
std::string recordPath;
std::string refusedShow;  // "[ShowGroup(<name>," or empty

void ReadGroups(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    std::string all = content.str();
    const std::string separator = "@@\r\n";
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find(separator, start);
        if (end == std::string::npos) end = all.size();
        std::string text = all.substr(start, end - start);
        size_t close = text.find('"', 1);
        if (!text.empty() && text[0] == '"' && close != std::string::npos) {
            groups.push_back({text.substr(1, close - 1), text});
            groupNames += groups.back().name + "\r\n";
        }
        start = end + separator.size();
    }
}

HDDEDATA TextData(const std::string &text, HSZ item) {
    return DdeCreateDataHandle(instance, reinterpret_cast<LPBYTE>(const_cast<char *>(text.c_str())),
                               static_cast<DWORD>(text.size() + 1), 0, item, CF_TEXT, 0);
}

HDDEDATA Request(HSZ item, UINT format) {
    char name[256];
    if (format != CF_TEXT || !DdeQueryStringA(instance, item, name, sizeof name, CP_WINANSI)) return nullptr;
    if (lstrcmpiA(name, "GROUPS") == 0) return TextData(groupNames, item);
    for (const Group &group : groups)
        if (lstrcmpiA(name, group.name.c_str()) == 0) return TextData(group.text, item);
    return nullptr;
}

HDDEDATA Execute(HDDEDATA data) {
    DWORD size = DdeGetData(data, nullptr, 0, 0);
    std::string command(size, '\0');
    DdeGetData(data, reinterpret_cast<LPBYTE>(command.data()), size, 0);
    command.resize(strnlen(command.c_str(), command.size()));
    std::ofstream out(recordPath, std::ios::binary | std::ios::app);
    out << command << "\r\n";
    out.close();
    if (!refusedShow.empty() && command.compare(0, refusedShow.size(), refusedShow) == 0)
        return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DDE_FNOTPROCESSED));
    return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DDE_FACK));
}

HDDEDATA CALLBACK ServerCallback(UINT type, UINT format, HCONV, HSZ topic, HSZ item, HDDEDATA data, ULONG_PTR,
                                 ULONG_PTR) {
    switch (type) {
    case XTYP_CONNECT: return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DdeCmpStringHandles(topic, service) == 0));
    case XTYP_REQUEST: return Request(item, format);
    case XTYP_EXECUTE: return Execute(data);
    default: return nullptr;
    }
}
}  // namespace

int main(int argc, char **argv) {
    if (argc != 3 && argc != 4) return 2;
    ReadGroups(argv[1]);
    recordPath = argv[2];
    if (argc == 4) refusedShow = std::string("[ShowGroup(") + argv[3] + ",";
    if (DdeInitializeA(&instance, ServerCallback, APPCLASS_STANDARD | CBF_FAIL_POKES | CBF_FAIL_ADVISES |
                                                      CBF_SKIP_ALLNOTIFICATIONS, 0) != DMLERR_NO_ERROR)
        return 1;
    service = DdeCreateStringHandleA(instance, "PROGMAN", CP_WINANSI);
    if (!service || !DdeNameService(instance, service, nullptr, DNS_REGISTER)) return 1;
    SignalReady();
    RunUntilQuit();
    DdeNameService(instance, service, nullptr, DNS_UNREGISTER);
    DdeFreeStringHandle(instance, service);
    DdeUninitialize(instance);
    return 0;
}
