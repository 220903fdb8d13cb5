#pragma once

// The dialog manager: dialogs from templates, modal loops, the dialog class's default
// procedure, and keyboard navigation (IsDialogMessageW).

#include "device/window/DialogTemplate.h"
#include "platform/window.h"

namespace device {

class WindowSystem;

class DialogManager {
public:
    // The class of dialogs and message boxes.
    static constexpr const char16_t* kDialogClass = u"#32770";
    // The id of a message box's text.
    static constexpr UINT kMessageBoxTextId = 0xFFFF;
    // DS_NOFAILCREATE: a control that cannot be made is left out instead of failing the dialog.
    static constexpr DWORD kNoFailCreate = 0x0010;

    static void registerClasses(WindowSystem& windows);

    // Makes the dialog and its controls and sends WM_INITDIALOG; null on failure. A modal
    // dialog is shown by runModal, a modeless one when its template says WS_VISIBLE.
    static HWND create(HINSTANCE instance, const DialogTemplate& tmpl, HWND parent, DLGPROC proc,
                       LPARAM param, bool modal, bool messageBox = false);
    // Disables the owner, runs the dialog until EndDialog, enables the owner again and destroys
    // the dialog. Returns EndDialog's result.
    static INT_PTR runModal(HWND dialog, HWND owner);
    static bool endDialog(HWND dialog, INT_PTR result);
    static bool isDialogMessage(HWND dialog, MSG& msg);
    // The next (or previous) control in the Tab order after ctl, descending into child dialogs
    // that hold controls (property pages).
    static HWND nextTabItem(HWND dialog, HWND ctl, bool previous);
    static HWND nextGroupItem(HWND dialog, HWND ctl, bool previous);
    // Gives a control the focus as Tab does: an edit control gets its text selected.
    static void focusControl(HWND dialog, HWND ctl);
    // The default procedure of dialogs (DefDlgProcW).
    static LRESULT defDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

} // namespace device
