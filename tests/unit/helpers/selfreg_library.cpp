// Test fixture: a self-registering library that records each call of its registration entry
// points, with whether OLE was initialised on the calling thread and the current directory.
#include <objbase.h>
#include <windows.h>

#include "call_record.h"

namespace {
// "sta" when the caller initialised OLE (single-threaded) on this thread, "mta" for the
// multi-threaded model, "none" when COM was not initialised at all.
const char *OleState() {
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(result)) CoUninitialize();  // balance our own probe
    if (result == S_FALSE) return "sta";
    if (result == RPC_E_CHANGED_MODE) return "mta";
    return "none";
}

void Record(const char *what) {
    RecordCall(std::string("library ") + what + " ole=" + OleState() + " dir=" + CurrentDirectory());
}
}  // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI DllRegisterServer() {
    Record("register");
    return S_OK;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllUnregisterServer() {
    Record("unregister");
    return S_OK;
}
