// Test fixture: a self-registering executable that records its switch, its whole command line and
// its current directory, and exits.
#include <windows.h>

#include <cstring>

#include "call_record.h"

int main(int argc, char **argv) {
    const char *what = argc > 1 && _stricmp(argv[argc - 1], "/UNREGSERVER") == 0 ? "unregister"
                       : argc > 1 && _stricmp(argv[argc - 1], "/REGSERVER") == 0 ? "register"
                                                                                : "other";
    RecordCall(std::string("server ") + what + " cmd=" + GetCommandLineA() + " dir=" + CurrentDirectory());
    return 0;
}
