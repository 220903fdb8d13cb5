// quadel.dll's entry: the GAPI runtime loads it as its display driver, and everything the shim
// does starts from here.

#include "platform/loader.h"
#include "shim/ShimState.h"

PROGRAM_EXPORT BOOL DllMain(HANDLE, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        if (LCDInit())
            return TRUE;
        // The loader gives a refused library no detach call: undo the partial start-up here.
        LCDDone();
        return FALSE;
    case DLL_PROCESS_DETACH:
        LCDDone();
        return TRUE;
    default:
        return TRUE;
    }
}
