#pragma once

// The window record. Every field is guarded by the window system's lock; any thread may read a
// record under it, only the window system and the window's own class change it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace device {

class WindowClass;
class WindowSystem;

// The record a control class keeps per window (its items, check state, selection ...). The
// class makes it on WM_NCCREATE or WM_CREATE with WindowSystem::setState and reads it with
// WindowSystem::stateLocked<T>. The virtual readers are what automation asks of any control;
// a class overrides those that make sense for it.
class WindowState {
public:
    virtual ~WindowState() = default;
    // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE for a check box or radio button.
    virtual std::optional<int> checkState() const { return std::nullopt; }
    // The entries of a list box or of a combo box's list, in order.
    virtual std::optional<std::vector<std::u16string>> items() const { return std::nullopt; }
    // Where entry index of items() lies, relative to the window (panel pixels), for a tap;
    // nothing when it cannot be tapped (or the class does not say).
    virtual std::optional<RECT> itemRect(std::size_t index) const {
        (void)index;
        return std::nullopt;
    }
    // A summary of everything in the record that shows on the panel (AppearanceHash): the
    // painter redraws the window when it changes. Called with the window system's lock held.
    virtual std::uint64_t appearance(WindowSystem& windows) const {
        (void)windows;
        return 0;
    }
};

// Dialog bookkeeping, present on windows the dialog manager made.
struct DialogInfo {
    DLGPROC proc = nullptr;  // the program's dialog procedure (DWLP_DLGPROC)
    LONG_PTR msgResult = 0;  // DWLP_MSGRESULT
    LONG_PTR user = 0;       // DWLP_USER
    HWND savedFocus;         // the control that had the focus when the dialog was deactivated
    UINT defaultId = IDOK;   // DM_SETDEFID
    bool modal = false;      // run by DialogBox*: EndDialog ends its loop
    bool messageBox = false; // made by MessageBoxW
    bool ended = false;      // EndDialog was called
    INT_PTR result = 0;      // EndDialog's result
    int baseUnitX = 6;       // dialog base units in panel pixels
    int baseUnitY = 13;
};

struct Window {
    HWND handle;
    std::shared_ptr<WindowClass> windowClass;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0; // a child's control id: the hMenu of CreateWindowExW
    HINSTANCE instance;
    HWND parent;                // null for a top-level window
    HWND owner;                 // a top-level window's owner, null otherwise
    std::vector<HWND> children; // in Z order, the topmost first
    RECT rect{};                // panel pixels, relative to the parent's client area (a top-level
                                // window: to the panel)
    std::u16string text;
    WNDPROC proc = nullptr; // current window procedure (GWLP_WNDPROC, subclassing included)
    LONG_PTR userData = 0;  // GWLP_USERDATA
    std::vector<std::uint8_t> extra; // the class's window bytes (cbWndExtra)
    std::uint32_t threadId = 0;
    std::uint32_t processId = 0;
    int scale = 1; // the owner process's coordinates: panel pixels / program pixels
    std::unique_ptr<WindowState> state; // the control class's record, if any
    std::unique_ptr<DialogInfo> dialog; // set for dialogs
    HICON icons[2];                     // WM_SETICON: small, big
    bool created = false;               // WM_NCCREATE and WM_CREATE went through
    bool destroying = false;            // DestroyWindow has begun; no new messages reach it
};

} // namespace device
