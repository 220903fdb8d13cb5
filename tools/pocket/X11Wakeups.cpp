// Kept apart from the device's headers: Xlib's declare names (BOOL, Window) of their own.
#include "tools/pocket/X11Wakeups.h"

#ifdef POCKET_HAS_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace pocket {

#ifdef POCKET_HAS_X11
namespace {

XErrorHandler g_previousHandler = nullptr;

int dropWakeupToAClosedWindow(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    return g_previousHandler ? g_previousHandler(display, error) : 0;
}

} // namespace

void dropLateWakeups() {
    if (!g_previousHandler)
        g_previousHandler = XSetErrorHandler(dropWakeupToAClosedWindow);
}
#else
void dropLateWakeups() {}
#endif

} // namespace pocket
