// A library whose entry calls and unloading leave a trace, and whose globals count.

#include "platform/loader.h"
#include "tests/modules/eventlog/ModuleLog.h"

#ifndef REFUSE_ATTACH
#define REFUSE_ATTACH 0
#endif

namespace {

int g_counter = 0;

// Runs when the object is really unloaded.
struct UnloadTrace {
    ~UnloadTrace() { pocketModuleLog(MODULE_TAG " unload"); }
} g_unloadTrace;

} // namespace

// A default-visibility class with an inline static member: without -fno-gnu-unique the
// compiler makes it a unique symbol, and the object could never be unloaded.
struct __attribute__((visibility("default"))) SharedCount {
    static inline int value = 0;
};

PROGRAM_EXPORT int Increment() {
    ++SharedCount::value;
    return ++g_counter;
}

PROGRAM_EXPORT BOOL DllMain(HANDLE, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        pocketModuleLog(MODULE_TAG " attach");
        return REFUSE_ATTACH ? FALSE : TRUE;
    case DLL_PROCESS_DETACH:
        pocketModuleLog(MODULE_TAG " detach");
        break;
    }
    return TRUE;
}
