#include "tests/tools/pocket/XTestClient.h"

#include <thread>

#if POCKET_TEST_XTEST
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#endif

namespace testing_support {

#if POCKET_TEST_XTEST

namespace {

// The header keeps the Display as void*; every method goes through this cast to use it.
Display* dpy(void* d) {
    return static_cast<Display*>(d);
}

// The window's _NET_WM_PID, or 0.
unsigned long windowPid(Display* display, Window window) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Atom property = XInternAtom(display, "_NET_WM_PID", False);
    unsigned long pid = 0;
    // Asks for one 32-bit CARDINAL at offset 0. A missing property, another type or another length
    // leaves pid at 0. With format 32 Xlib hands the item back as a long, hence the unsigned long
    // read.
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        pid = *reinterpret_cast<unsigned long*>(data);
    // Xlib can return a buffer even when the checks above reject it, so it is freed whenever set.
    if (data)
        XFree(data);
    return pid;
}

// Windows come and go while the client looks at them (another program's window closing): a
// request about one that is gone fails, and the answer is simply "not there". Xlib's own handler
// would end the test program.
int ignoreErrors(Display*, XErrorEvent*) {
    // Returning 0 lets the failing request report failure to its caller, and the program keeps
    // running.
    return 0;
}

} // namespace

XTestClient::XTestClient(const std::string& display) {
    // Installed before the display opens and process-wide, so it covers every request made through
    // this client.
    XSetErrorHandler(ignoreErrors);
    Display* d = XOpenDisplay(display.c_str());
    int event, error, major, minor;
    // A display without XTEST is closed at once, leaving m_display null and ok() false.
    if (d && !XTestQueryExtension(d, &event, &error, &major, &minor)) {
        XCloseDisplay(d);
        d = nullptr;
    }
    m_display = d;
}

XTestClient::~XTestClient() {
    if (m_display)
        XCloseDisplay(dpy(m_display));
}

// Only direct children of the root are examined, not deeper descendants.
XTestClient::WindowId XTestClient::waitForWindow(pid_t pid, std::chrono::milliseconds timeout) {
    Display* d = dpy(m_display);
    auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        // The tree is queried again on each pass. A failed query counts as "not found yet" and the
        // loop waits for the next pass.
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes{};
                // The pid is compared first. A window that vanished after the tree query fails
                // XGetWindowAttributes, which the error handler turns into a plain 0.
                if (windowPid(d, children[i]) == static_cast<unsigned long>(pid) &&
                    XGetWindowAttributes(d, children[i], &attributes) &&
                    attributes.map_state == IsViewable)
                    found = children[i];
            }
            if (children)
                XFree(children);
        }
        if (found)
            return found;
        // Polls every 50 ms. The do-while makes at least one pass even with a zero timeout, and a
        // 1000 ms timeout gives about 20 passes.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
}

std::string XTestClient::title(WindowId window) {
    char* name = nullptr;
    std::string out;
    // XFetchName succeeds only when WM_NAME is set, so a window without a title yields "".
    if (XFetchName(dpy(m_display), window, &name) && name)
        out = name;
    if (name)
        XFree(name);
    return out;
}

void XTestClient::size(WindowId window, int& width, int& height) {
    // Zero-initialised, so a failed query (for example on a window that is gone) reports 0 x 0.
    XWindowAttributes attributes{};
    XGetWindowAttributes(dpy(m_display), window, &attributes);
    width = attributes.width;
    height = attributes.height;
}

void XTestClient::focus(WindowId window) {
    XSetInputFocus(dpy(m_display), window, RevertToParent, CurrentTime);
    // XSync waits until the server has applied the focus, so a key() that follows goes to this
    // window.
    XSync(dpy(m_display), False);
}

void XTestClient::click(WindowId window, int x, int y) {
    Display* d = dpy(m_display);
    int rootX = 0, rootY = 0;
    Window child;
    // XTest motion is in screen coordinates. A window at (100, 50) clicked at (10, 20) moves the
    // pointer to (110, 70).
    XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), rootX, rootY, CurrentTime);
    // Button 1 is pressed and released with CurrentTime, with no delay between the two events.
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
}

void XTestClient::key(const std::string& keysym, const std::string& with) {
    Display* d = dpy(m_display);
    // An empty `with` means no modifier. A name that XStringToKeysym does not know maps to keycode
    // 0, which is also skipped by the checks below.
    KeyCode modifier = with.empty() ? 0 : XKeysymToKeycode(d, XStringToKeysym(with.c_str()));
    KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym.c_str()));
    // The modifier goes down before the key and up after it, so it is held for the whole
    // keystroke.
    if (modifier)
        XTestFakeKeyEvent(d, modifier, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (modifier)
        XTestFakeKeyEvent(d, modifier, False, CurrentTime);
    XSync(d, False);
}

void XTestClient::close(WindowId window) {
    Display* d = dpy(m_display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // Builds the standard WM_PROTOCOLS client message carrying WM_DELETE_WINDOW in l[0] and a
    // timestamp in l[1].
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Sent directly to the window with an empty event mask, so the message goes to the client that
    // created the window.
    XSendEvent(d, window, False, NoEventMask, &event);
    XSync(d, False);
}

#else // no X client library: ok() is false and the tests that need it skip

XTestClient::XTestClient(const std::string&) {}
XTestClient::~XTestClient() = default;
XTestClient::WindowId XTestClient::waitForWindow(pid_t, std::chrono::milliseconds) {
    return 0;
}
void XTestClient::size(WindowId, int&, int&) {}
std::string XTestClient::title(WindowId) {
    return {};
}
void XTestClient::focus(WindowId) {}
void XTestClient::click(WindowId, int, int) {}
void XTestClient::key(const std::string&, const std::string&) {}
void XTestClient::close(WindowId) {}

#endif

} // namespace testing_support
