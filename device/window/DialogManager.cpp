/*
 * Creates dialogs from parsed templates, runs their modal loops and supplies the default dialog
 * procedure and keyboard navigation. Each dialog window carries a DialogInfo: its procedure, modal
 * and ended flags, result, default button id, saved focus and base units. The routines read and
 * write it under the window system's lock and release the lock before sending messages or calling
 * the procedure. create sizes the window from dialog units, builds the controls and sends
 * WM_INITDIALOG. runModal then pumps messages through isDialogMessage until endDialog marks the
 * dialog ended, and finally destroys it.
 */
#include "device/window/DialogManager.h"

#include <algorithm>
#include <functional>

#include "device/core/Text.h"
#include "device/kernel/ApiEntry.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

// MulDiv: rounds half away from zero, as dialog-unit conversion does on the platform.
int mulDiv(int v, int mul, int div) {
    // For example, mulDiv(3, 6, 4): 18 + 2 = 20, / 4 = 5; mulDiv(-3, 6, 4): -18 - 2 = -20, / 4 =
    // -5. This works because C++ division truncates toward zero.
    long long p = static_cast<long long>(v) * mul;
    return static_cast<int>(p >= 0 ? (p + div / 2) / div : (p - div / 2) / div);
}

// Null when the handle is gone or the window is not a dialog; the caller must hold the lock.
DialogInfo* infoLocked(WindowSystem& ws, HWND hwnd) {
    Window* w = ws.windowLocked(hwnd, false);
    return w ? w->dialog.get() : nullptr;
}

// Visible, enabled controls of a dialog in Tab order, descending into child windows that hold
// controls of their own (property pages).
void collectControls(WindowSystem& ws, HWND parent, std::vector<HWND>& out) {
    Window* p = ws.windowLocked(parent, false);
    if (!p)
        return;
    for (HWND child : p->children) {
        Window* c = ws.windowLocked(child, false);
        if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED))
            continue;
        // A control parent is not a stop itself; its controls are spliced in at its place, depth
        // first. A hidden or disabled child is skipped together with its whole subtree.
        if (c->exStyle & WS_EX_CONTROLPARENT)
            collectControls(ws, child, out);
        else
            out.push_back(child);
    }
}

bool messageBoxProcIsDone(UINT msg, WPARAM wParam) {
    return msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL ||
                                 LOWORD(wParam) == IDYES || LOWORD(wParam) == IDNO);
}

// Procedure for message boxes created without one: any of the four answer commands ends the box,
// with the command id as the result the modal loop returns.
INT_PTR messageBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (messageBoxProcIsDone(msg, wParam)) {
        DialogManager::endDialog(hwnd, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Picks the focus when the dialog is activated. The remembered control wins if it is still an
// enabled descendant. Otherwise, if focus is already inside the dialog, nothing changes. Otherwise
// the first Tab stop gets the focus, with its text selected. The checks run under the lock and
// focus changes after it.
void restoreFocus(WindowSystem& ws, HWND dialog) {
    HWND saved, focus;
    {
        std::lock_guard lock(ws.lock());
        DialogInfo* info = infoLocked(ws, dialog);
        if (!info)
            return;
        saved = info->savedFocus;
        Window* s = ws.windowLocked(saved, false);
        if (!s || !ws.isDescendantLocked(dialog, saved) || (s->style & WS_DISABLED))
            saved = {};
        // Focus is read from the calling thread's queue, which is the dialog's thread when this
        // runs from its procedure.
        ThreadQueue* q = ws.callerQueueLocked();
        focus = q->focus;
        if (focus && !ws.isDescendantLocked(dialog, focus))
            focus = {};
    }
    if (saved) {
        SetFocus(saved);
        return;
    }
    if (focus)
        return;
    if (HWND first = DialogManager::nextTabItem(dialog, {}, false))
        DialogManager::focusControl(dialog, first);
}

void saveFocus(WindowSystem& ws, HWND dialog) {
    std::lock_guard lock(ws.lock());
    DialogInfo* info = infoLocked(ws, dialog);
    ThreadQueue* q = ws.callerQueueLocked();
    // Remembers the focus only when it is inside the dialog; otherwise the control saved earlier
    // stays.
    if (info && q->focus && ws.isDescendantLocked(dialog, q->focus))
        info->savedFocus = q->focus;
}

LRESULT dialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DialogManager::defDialogProc(hwnd, msg, wParam, lParam);
}

} // namespace

void DialogManager::registerClasses(WindowSystem& windows) {
    // The class's procedure is defDialogProc, and each window gets DLGWINDOWEXTRA bytes of extra
    // space.
    windows.registerSystemClass(kDialogClass, dialogClassProc, 0, DLGWINDOWEXTRA);
}

HWND DialogManager::create(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc,
                           LPARAM param, bool modal, bool messageBox) {
    WindowSystem& ws = *bootedParts()->windows;
    // s converts panel pixels to the caller's pixels. Every value read from windows below (the
    // navigation bar, frame insets, the parent's client origin) is divided by s.
    int s = ws.callerScale();
    int bx, by;
    ws.dialogBaseUnits(s, bx, by);

    // Dialog units to caller pixels: x by bx/4 and y by by/8. For example, cx 100 with bx 6 gives
    // a client 150 wide.
    int clientW = mulDiv(t.cx, bx, 4), clientH = mulDiv(t.cy, by, 8);
    int x = mulDiv(t.x, bx, 4), y = mulDiv(t.y, by, 8);
    RECT insets;
    POINT origin{0, 0};
    int workTop = 0; // the bottom of the shell's navigation bar, in the caller's pixels
    {
        std::lock_guard lock(ws.lock());
        Window* bar = ws.windowLocked(ws.shellLocked().listener, false);
        // Only a visible top-level bar moves the top of the work area down.
        if (bar && !bar->parent && (bar->style & WS_VISIBLE))
            workTop = std::max(0, int(bar->rect.bottom)) / s;
        // A scratch window with the template's styles and a large rectangle: the client rectangle
        // it reports gives the frame widths, left/top directly and 10000 minus right/bottom for
        // the far sides.
        Window probe;
        probe.style = t.style;
        probe.exStyle = t.exStyle;
        probe.rect = {0, 0, 10000, 10000};
        insets = ws.clientInsetsLocked(probe);
        // Unless DS_ABSALIGN, a top-level dialog's position is taken from the parent's client
        // origin. A child dialog's x and y are already in its parent's client coordinates.
        if (parent && !(t.style & DS_ABSALIGN)) {
            if (Window* p = ws.windowLocked(parent, false)) {
                RECT c = ws.clientScreenRectLocked(*p);
                if (!(t.style & WS_CHILD))
                    origin = {c.left / s, c.top / s};
            }
        }
    }
    // Outer size is the client size plus the frame on each side. A 150x100 client with 2-pixel
    // borders and a 22-pixel top (caption plus border) gives 154x124.
    int left = insets.left / s, top = insets.top / s;
    int width = clientW + left + (10000 - insets.right) / s;
    int height = clientH + top + (10000 - insets.bottom) / s;
    if (t.style & DS_CENTER) {
        // Centred in the work area, the panel below the navigation bar.
        x = (WindowSystem::kPanelWidth / s - width) / 2;
        y = workTop + (WindowSystem::kPanelHeight / s - workTop - height) / 2;
    } else {
        x += origin.x;
        y += origin.y;
    }
    // A top-level dialog starts in the work area, where a user sees its caption and top
    // controls, even when it is larger than the work area.
    if (!(t.style & WS_CHILD)) {
        x = std::max(0, x);
        y = std::max(workTop, y);
    }

    CreateParams params;
    params.className = t.className.empty() ? std::u16string(kDialogClass) : t.className;
    params.exStyle = t.exStyle;
    // A dialog that is a control of another (a property page) lends its controls to the
    // parent's Tab order.
    if (t.style & DS_CONTROL)
        params.exStyle |= WS_EX_CONTROLPARENT;
    // Created hidden, so WM_INITDIALOG runs before anything is shown; the template's WS_VISIBLE is
    // applied afterwards.
    params.style = (t.style & ~WS_VISIBLE) | WS_CLIPSIBLINGS;
    params.windowName = t.title.c_str();
    params.x = x;
    params.y = y;
    params.width = width;
    params.height = height;
    params.parent = parent;
    params.instance = instance;
    params.dialog = std::make_unique<DialogInfo>();
    params.dialog->modal = modal;
    params.dialog->messageBox = messageBox;
    params.dialog->baseUnitX = bx;
    params.dialog->baseUnitY = by;
    DWORD error = 0;
    HWND dialog = ws.createWindow(params, error);
    if (!dialog) {
        SetLastError(error);
        return {};
    }
    {
        std::lock_guard lock(ws.lock());
        // The procedure is set only after creation, so the creation messages reach defDialogProc
        // with no procedure yet. A message box given no procedure gets messageBoxProc.
        if (DialogInfo* info = infoLocked(ws, dialog))
            info->proc = proc ? proc : (messageBox ? messageBoxProc : nullptr);
    }

    for (const DialogItemTemplate& item : t.items) {
        CreateParams c;
        c.className = item.className;
        // Controls send no WM_PARENTNOTIFY to the dialog, and each item's id travels in the menu
        // field.
        c.exStyle = item.exStyle | WS_EX_NOPARENTNOTIFY;
        c.style = item.style | WS_CHILD;
        c.windowName = item.title.c_str();
        c.x = mulDiv(item.x, bx, 4);
        c.y = mulDiv(item.y, by, 8);
        c.width = mulDiv(item.cx, bx, 4);
        c.height = mulDiv(item.cy, by, 8);
        c.parent = dialog;
        c.menu = HMENU{item.id};
        c.instance = instance;
        // The item's creation data, if any, is passed as the creation parameter and points into
        // the template, which must outlive this call.
        c.param = item.creationData.empty() ? nullptr
                                            : const_cast<std::uint8_t*>(item.creationData.data());
        HWND control = ws.createWindow(c, error);
        // A control that cannot be made (its class is not registered here) is left out and
        // the dialog opens without it.
        if (!control && (t.style & kNoFailCreate))
            continue;
        if (!control) {
            DWORD ignored;
            ws.destroyWindow(dialog, ignored);
            SetLastError(error);
            return {};
        }
        // A later default push Button in the template overwrites an earlier one, so the last wins
        // as DM_GETDEFID's answer.
        if ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
            equalsIgnoringCase(item.className, u"Button")) {
            std::lock_guard lock(ws.lock());
            if (DialogInfo* info = infoLocked(ws, dialog))
                info->defaultId = item.id;
        }
    }

    HWND first = nextTabItem(dialog, {}, false);
    // wParam names the control that would get the focus. A nonzero result asks for that focus,
    // recomputed afterwards because the procedure may have added, hidden or disabled controls.
    LRESULT focusDefault = ws.sendMessage(dialog, WM_INITDIALOG, WPARAM(first.value), param);
    bool ended = false;
    {
        std::lock_guard lock(ws.lock());
        DialogInfo* info = infoLocked(ws, dialog);
        if (!info)
            return {}; // destroyed by its own WM_INITDIALOG
        // A dialog ended during WM_INITDIALOG is neither shown nor brought forward, and runModal
        // sees the ended flag at once.
        ended = info->ended;
    }
    if (focusDefault) {
        // The dialog procedure may have changed the controls meanwhile.
        first = nextTabItem(dialog, {}, false);
        if (first)
            focusControl(dialog, first);
    }
    if ((t.style & WS_VISIBLE) && !ended)
        ws.showWindow(dialog, SW_SHOWNORMAL);
    if ((t.style & DS_SETFOREGROUND) && !ended)
        ws.setForeground(dialog);
    return dialog;
}

// Disables the owner only if it was enabled, and re-enables only what it disabled. The ended flag
// is checked before each wait, and endDialog posts WM_NULL so getMessage returns and the check
// runs again. The dialog is destroyed here on every path; one destroyed early yields 0.
INT_PTR DialogManager::runModal(HWND dialog, HWND owner) {
    WindowSystem& ws = *bootedParts()->windows;
    bool disabledOwner = false;
    if (owner && IsWindowEnabled(owner)) {
        ws.enableWindow(owner, false);
        disabledOwner = true;
    }
    bool show = false;
    {
        std::lock_guard lock(ws.lock());
        Window* w = ws.windowLocked(dialog, false);
        // Shown here when create left it hidden (no WS_VISIBLE in the template), unless it has
        // already ended.
        show = w && w->dialog && !w->dialog->ended && !(w->style & WS_VISIBLE);
    }
    if (show)
        ws.showWindow(dialog, SW_SHOWNORMAL);
    INT_PTR result = 0;
    MSG msg;
    for (;;) {
        {
            std::lock_guard lock(ws.lock());
            Window* w = ws.windowLocked(dialog, false);
            if (!w || !w->dialog) {
                result = 0;
                break;
            }
            if (w->dialog->ended) {
                result = w->dialog->result;
                break;
            }
        }
        if (!ws.getMessage(msg, {}, 0, 0)) {
            // A quit request ends the loop and stays for the thread's own loop.
            ws.postQuit(static_cast<int>(msg.wParam));
            break;
        }
        // isDialogMessage declines messages for windows outside the dialog, so those are
        // dispatched normally.
        if (!isDialogMessage(dialog, msg)) {
            ws.translateMessage(msg);
            ws.dispatchMessage(msg);
        }
    }
    if (disabledOwner)
        ws.enableWindow(owner, true);
    DWORD ignored;
    ws.destroyWindow(dialog, ignored);
    return result;
}

// Only marks the dialog ended. A modal dialog is destroyed by runModal once its loop sees the
// flag; a modeless one is merely hidden and stays until the application destroys it.
bool DialogManager::endDialog(HWND dialog, INT_PTR result) {
    WindowSystem& ws = *bootedParts()->windows;
    bool modal;
    {
        std::lock_guard lock(ws.lock());
        DialogInfo* info = infoLocked(ws, dialog);
        if (!info)
            return false;
        info->ended = true;
        info->result = result;
        modal = info->modal;
    }
    if (modal)
        ws.postMessage(dialog, WM_NULL, 0, 0); // wakes the loop when called from elsewhere
    else
        ws.showWindow(dialog, SW_HIDE);
    return true;
}

// Steps around collectControls' list from ctl to the next (or previous) WS_TABSTOP control, trying
// each control at most once. ctl itself comes back only when it is the sole stop.
HWND DialogManager::nextTabItem(HWND dialog, HWND ctl, bool previous) {
    WindowSystem& ws = *bootedParts()->windows;
    std::lock_guard lock(ws.lock());
    std::vector<HWND> controls;
    collectControls(ws, dialog, controls);
    auto isTabStop = [&](HWND h) {
        Window* w = ws.windowLocked(h, false);
        return w && (w->style & WS_TABSTOP);
    };
    std::size_t n = controls.size();
    if (n == 0)
        return {};
    auto at = std::find(controls.begin(), controls.end(), ctl);
    std::size_t start;
    if (at == controls.end())
        start = previous ? 0 : n - 1; // so that the first step lands on the first or last one
    else
        start = static_cast<std::size_t>(at - controls.begin());
    for (std::size_t step = 1; step <= n; ++step) {
        std::size_t i = previous ? (start + n - step % n) % n : (start + step) % n;
        if (isTabStop(controls[i]))
            return controls[i];
    }
    return {};
}

// Works on ctl's direct siblings rather than the Tab list. Hidden siblings still bound the group,
// but only visible, enabled ones can be chosen. Returns ctl when no other member qualifies, and
// null when ctl has no parent.
HWND DialogManager::nextGroupItem(HWND dialog, HWND ctl, bool previous) {
    WindowSystem& ws = *bootedParts()->windows;
    std::lock_guard lock(ws.lock());
    Window* c = ws.windowLocked(ctl, false);
    if (!c || !c->parent)
        return {};
    Window* p = ws.windowLocked(c->parent);
    const auto& siblings = p->children;
    auto at = std::find(siblings.begin(), siblings.end(), ctl);
    std::size_t i = static_cast<std::size_t>(at - siblings.begin());
    // The group runs from the last WS_GROUP control at or before ctl to the next WS_GROUP one.
    std::size_t first = i;
    while (first > 0) {
        Window* w = ws.windowLocked(siblings[first]);
        if (w && (w->style & WS_GROUP))
            break;
        --first;
    }
    std::size_t last = i + 1;
    while (last < siblings.size()) {
        Window* w = ws.windowLocked(siblings[last]);
        if (w && (w->style & WS_GROUP))
            break;
        ++last;
    }
    std::size_t n = last - first;
    for (std::size_t step = 1; step < n; ++step) {
        std::size_t k =
            previous ? first + (i - first + n - step) % n : first + (i - first + step) % n;
        Window* w = ws.windowLocked(siblings[k], false);
        if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))
            return siblings[k];
    }
    return ctl;
}

// The dialog code is asked before the focus moves. All text is selected only for a control
// reporting DLGC_HASSETSEL, and only if the focus change succeeded.
void DialogManager::focusControl(HWND, HWND ctl) {
    WindowSystem& ws = *bootedParts()->windows;
    LRESULT code = ws.sendMessage(ctl, WM_GETDLGCODE, 0, 0);
    bool failed;
    ws.setFocus(ctl, failed);
    if (!failed && (code & DLGC_HASSETSEL))
        ws.sendMessage(ctl, EM_SETSEL, 0, -1);
}

// Declines only messages for windows outside the dialog. Everything else is consumed, either
// handled as navigation here or translated and dispatched, so a true result means the message
// needs nothing more.
bool DialogManager::isDialogMessage(HWND dialog, MSG& msg) {
    WindowSystem& ws = *bootedParts()->windows;
    {
        std::lock_guard lock(ws.lock());
        if (!msg.hwnd || (msg.hwnd != dialog && !ws.isDescendantLocked(dialog, msg.hwnd)))
            return false;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_CHAR) {
        // The control receives the message itself in lParam, so it can claim a single key with
        // DLGC_WANTMESSAGE.
        LRESULT code =
            ws.sendMessage(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
        bool wantsAll = (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
        WPARAM key = msg.wParam;
        if (msg.message == WM_KEYDOWN && !wantsAll) {
            switch (key) {
            case VK_TAB:
                if (code & DLGC_WANTTAB)
                    break;
                if (HWND next = nextTabItem(dialog, ws.focus(), false))
                    focusControl(dialog, next);
                return true;
            case VK_ESCAPE: {
                HWND cancel = GetDlgItem(dialog, IDCANCEL);
                // Escape sends IDCANCEL to the dialog even when there is no Cancel button; only a
                // disabled one stops it.
                if (!cancel || IsWindowEnabled(cancel))
                    ws.sendMessage(dialog, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED),
                                   LPARAM(cancel.value));
                return true;
            }
            case VK_RETURN: {
                HWND focus = ws.focus();
                // A focused push button answers Return itself. Otherwise the command goes to
                // DM_GETDEFID's id, or IDOK when there is none; only a disabled button of that id
                // stops it.
                if (focus && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) &&
                    IsWindowEnabled(focus)) {
                    ws.sendMessage(dialog, WM_COMMAND,
                                   MAKELONG(WORD(GetDlgCtrlID(focus)), BN_CLICKED),
                                   LPARAM(focus.value));
                    return true;
                }
                LRESULT def = ws.sendMessage(dialog, DM_GETDEFID, 0, 0);
                WORD id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : WORD(IDOK);
                HWND button = GetDlgItem(dialog, id);
                if (!button || IsWindowEnabled(button))
                    ws.sendMessage(dialog, WM_COMMAND, MAKELONG(id, BN_CLICKED),
                                   LPARAM(button.value));
                return true;
            }
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: {
                if (code & DLGC_WANTARROWS)
                    break;
                // Arrows move within the group, with Left and Up going backward. Landing on a
                // radio button clicks it, so the selection follows the focus.
                HWND next = nextGroupItem(dialog, msg.hwnd, key == VK_LEFT || key == VK_UP);
                if (next && next != msg.hwnd) {
                    LRESULT nextCode = ws.sendMessage(next, WM_GETDLGCODE, 0, 0);
                    focusControl(dialog, next);
                    if (nextCode & DLGC_RADIOBUTTON)
                        ws.sendMessage(next, BM_CLICK, 0, 0);
                }
                return true;
            }
            default:
                break;
            }
        }
        if (msg.message == WM_CHAR && !wantsAll) {
            // The characters of the keys handled above go nowhere.
            if ((key == u'\t' && !(code & DLGC_WANTTAB)) || key == u'\r' || key == 0x1B)
                return true;
        }
    }
    ws.translateMessage(msg);
    ws.dispatchMessage(msg);
    return true;
}

LRESULT DialogManager::defDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowSystem& ws = *bootedParts()->windows;
    DLGPROC proc = nullptr;
    {
        std::lock_guard lock(ws.lock());
        Window* w = ws.windowLocked(hwnd);
        if (!w || !w->dialog)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        proc = w->dialog->proc;
    }
    if (proc) {
        // Calls the application procedure outside the lock through callOut. A nonzero return means
        // handled: the listed messages return the procedure's own value, and all others return the
        // stored msgResult. A zero return falls through to the defaults below.
        INT_PTR r = callOut([&] { return proc(hwnd, msg, wParam, lParam); });
        if (r) {
            switch (msg) {
            case WM_INITDIALOG:
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSTATIC:
                return r;
            default: {
                std::lock_guard lock(ws.lock());
                Window* w = ws.windowLocked(hwnd);
                return w && w->dialog ? w->dialog->msgResult : 0;
            }
            }
        }
    }
    switch (msg) {
    case WM_INITDIALOG:
        // With no procedure, TRUE asks create to focus the first Tab stop.
        return proc ? FALSE : TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            saveFocus(ws, hwnd);
        else
            restoreFocus(ws, hwnd);
        return 0;
    case WM_SETFOCUS:
        restoreFocus(ws, hwnd);
        return 0;
    case WM_CLOSE: {
        // Close becomes a posted IDCANCEL command, so the procedure later sees it as a Cancel
        // press; nothing is destroyed here.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            ws.postMessage(hwnd, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), LPARAM(cancel.value));
        return 0;
    }
    case WM_NEXTDLGCTL: {
        // A nonzero low word of lParam means wParam is the target control's handle; otherwise a
        // nonzero wParam means step backward through the Tab order.
        HWND target = LOWORD(lParam) ? HWND{static_cast<std::uint32_t>(wParam)}
                                     : nextTabItem(hwnd, ws.focus(), wParam != 0);
        if (target)
            focusControl(hwnd, target);
        return 0;
    }
    case DM_GETDEFID: {
        std::lock_guard lock(ws.lock());
        DialogInfo* info = infoLocked(ws, hwnd);
        // Returns 0 when no default id is set.
        return info && info->defaultId ? LRESULT(MAKELONG(WORD(info->defaultId), DC_HASDEFID)) : 0;
    }
    case DM_SETDEFID: {
        UINT old = 0;
        {
            std::lock_guard lock(ws.lock());
            DialogInfo* info = infoLocked(ws, hwnd);
            if (!info)
                return TRUE;
            old = info->defaultId;
            info->defaultId = static_cast<UINT>(wParam);
        }
        // The buttons follow: the old default becomes a plain push button, the new one the
        // default push button (each only if it is a push button of the other kind).
        HWND before = old ? GetDlgItem(hwnd, static_cast<int>(old)) : HWND{};
        HWND after = wParam ? GetDlgItem(hwnd, static_cast<int>(wParam)) : HWND{};
        if (before && before != after &&
            (ws.sendMessage(before, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            ws.sendMessage(before, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (after && (ws.sendMessage(after, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
            ws.sendMessage(after, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    // Commands and notifications the procedure did not handle do nothing by default; ending the
    // dialog is left to the procedure.
    case WM_COMMAND:
    case WM_NOTIFY:
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

} // namespace device
