// The dialog calls and message boxes.

#include <algorithm>
#include <string>

#include "device/core/Text.h"
#include "device/kernel/ApiEntry.h"
#include "device/window/DialogManager.h"
#include "device/window/WindowSystem.h"
#include "platform/errors.h"
#include "platform/window.h"

// The resource calls belong to the loader; until it is part of the runtime, a template that
// must come from a module's resources is reported as not found.
#pragma weak FindResourceW
#pragma weak LoadResource
#pragma weak LockResource
#pragma weak SizeofResource

using device::DeviceParts;
using device::DialogManager;
using device::DialogTemplate;
using device::Window;
using device::WindowSystem;

namespace {

// Loads an RT_DIALOG template from the module's resources. The four resource functions are weak
// symbols, so an unresolved one has a null address and the call fails with
// ERROR_RESOURCE_DATA_NOT_FOUND. A template that does not parse fails with
// ERROR_INVALID_PARAMETER; when the resource is not found, the error is whatever FindResourceW
// set.
std::optional<DialogTemplate> templateFromResource(HINSTANCE instance, LPCWSTR name) {
    if (!FindResourceW || !LoadResource || !LockResource || !SizeofResource) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return std::nullopt;
    }
    HRSRC info = FindResourceW(instance, name, RT_DIALOG);
    if (!info)
        return std::nullopt;
    HGLOBAL data = LoadResource(instance, info);
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return std::nullopt;
    }
    auto t = DialogTemplate::parse(bytes, SizeofResource(instance, info));
    if (!t)
        SetLastError(ERROR_INVALID_PARAMETER);
    return t;
}

// The dialog is owned by the window rootLocked gives for the parent, so the modal loop disables
// that window rather than the parent control itself. Returns -1 when the dialog cannot be created;
// otherwise it returns the value given to EndDialog.
INT_PTR runModal(WindowSystem& ws, HINSTANCE instance, const DialogTemplate& t, HWND parent,
                 DLGPROC proc, LPARAM param) {
    HWND owner;
    if (parent) {
        std::lock_guard lock(ws.lock());
        owner = ws.rootLocked(parent);
    }
    HWND dialog = DialogManager::create(instance, t, owner, proc, param, true);
    if (!dialog)
        return -1;
    return DialogManager::runModal(dialog, owner);
}

} // namespace

PLATFORM_API INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate,
                                             HWND hWndParent, DLGPROC lpDialogFunc,
                                             LPARAM dwInitParam) {
    return device::apiCall(INT_PTR(-1), [&](const DeviceParts& parts) -> INT_PTR {
        // Parsed from memory with no size bound (SIZE_MAX), so parse must find the template's end
        // from its own contents.
        auto t = DialogTemplate::parse(hDialogTemplate, SIZE_MAX);
        if (!t) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        return runModal(*parts.windows, hInstance, *t, hWndParent, lpDialogFunc, dwInitParam);
    });
}

PLATFORM_API INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                     DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return device::apiCall(INT_PTR(-1), [&](const DeviceParts& parts) -> INT_PTR {
        auto t = templateFromResource(hInstance, lpTemplateName);
        if (!t)
            return -1;
        return runModal(*parts.windows, hInstance, *t, hWndParent, lpDialogFunc, dwInitParam);
    });
}

// Modeless: the dialog is returned without a loop of its own. The caller's loop must pass its
// messages through IsDialogMessageW to get Tab, Return, Escape and arrow handling.
PLATFORM_API HWND CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate,
                                             HWND hWndParent, DLGPROC lpDialogFunc,
                                             LPARAM dwInitParam) {
    return device::apiCall(HWND{}, [&](const DeviceParts&) -> HWND {
        auto t = DialogTemplate::parse(lpTemplate, SIZE_MAX);
        if (!t) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return {};
        }
        return DialogManager::create(hInstance, *t, hWndParent, lpDialogFunc, dwInitParam, false);
    });
}

PLATFORM_API HWND CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                     DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    return device::apiCall(HWND{}, [&](const DeviceParts&) -> HWND {
        auto t = templateFromResource(hInstance, lpTemplateName);
        if (!t)
            return {};
        return DialogManager::create(hInstance, *t, hWndParent, lpDialogFunc, dwInitParam, false);
    });
}

// Only marks the dialog ended and records the result. A modal dialog is then destroyed by its
// loop; a modeless one is hidden.
PLATFORM_API BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
    return device::apiCall(FALSE, [&](const DeviceParts&) -> BOOL {
        if (!DialogManager::endDialog(hDlg, nResult)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        return TRUE;
    });
}

PLATFORM_API LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return device::apiCall(LRESULT(0), [&](const DeviceParts&) -> LRESULT {
        return DialogManager::defDialogProc(hDlg, Msg, wParam, lParam);
    });
}

// Searches only the dialog's direct children, in child order, and returns the first whose id
// matches. Controls inside a child dialog such as a property page are not found from the sheet.
// The id is compared as unsigned, so -1 matches 0xFFFFFFFF.
PLATFORM_API HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    return device::apiCall(HWND{}, [&](const DeviceParts& parts) -> HWND {
        WindowSystem* ws = parts.windows;
        std::lock_guard lock(ws->lock());
        Window* d = ws->windowLocked(hDlg);
        if (!d) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return {};
        }
        for (HWND child : d->children) {
            Window* c = ws->windowLocked(child);
            if (c && c->id == static_cast<UINT>(nIDDlgItem))
                return child;
        }
        SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
        return {};
    });
}

PLATFORM_API int GetDlgCtrlID(HWND hWnd) {
    return device::apiCall(0, [&](const DeviceParts& parts) -> int {
        WindowSystem* ws = parts.windows;
        std::lock_guard lock(ws->lock());
        Window* w = ws->windowLocked(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        // A window without a parent always reports 0, whatever id it was created with.
        return w->parent ? static_cast<int>(w->id) : 0;
    });
}

// Built from GetDlgItem and SetWindowTextW, each of which enters the API itself. When the item is
// missing, GetDlgItem's error is left in place.
PLATFORM_API BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SetWindowTextW(item, lpString) : FALSE;
}

PLATFORM_API UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    // Even when the item is missing, the buffer is emptied if it has room, so callers never read
    // stale text.
    if (!item) {
        if (lpString && cchMax > 0)
            lpString[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, lpString, cchMax));
}

PLATFORM_API BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
    return device::apiCall(FALSE, [&](const DeviceParts&) {
        // With bSigned the bits are read as a signed int, so 0xFFFFFFFF writes "-1"; without it
        // the same value writes "4294967295".
        std::string digits =
            bSigned ? std::to_string(static_cast<INT>(uValue)) : std::to_string(uValue);
        std::u16string text = device::toUtf16(digits);
        return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
    });
}

// Reads at most 63 characters and trims only spaces. A leading '-' is accepted only when bSigned;
// after that, only decimal digits. Any other character, nothing left after trimming, or overflow
// gives 0 with *lpTranslated FALSE.
PLATFORM_API UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
    if (lpTranslated)
        *lpTranslated = FALSE;
    WCHAR buffer[64];
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (!item)
        return 0;
    GetWindowTextW(item, buffer, 64);
    std::u16string_view text(buffer);
    while (!text.empty() && text.front() == u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ')
        text.remove_suffix(1);
    bool negative = false;
    if (bSigned && !text.empty() && text.front() == u'-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.empty())
        return 0;
    unsigned long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c - u'0');
        // Checked after each digit, so the 64-bit value cannot overflow. The signed limit is
        // 0x80000000, the size of INT_MIN: "-2147483648" passes, while "2147483648" without a sign
        // fails the next test.
        if (value > (bSigned ? 0x80000000ull : 0xFFFFFFFFull))
            return 0;
    }
    if (bSigned && !negative && value > 0x7FFFFFFF)
        return 0;
    if (lpTranslated)
        *lpTranslated = TRUE;
    // Negates in 64 bits, then truncates: "-5" gives 0xFFFFFFFB, the int -5 seen as a UINT.
    return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

PLATFORM_API LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam,
                                         LPARAM lParam) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

// Returns TRUE whenever the item exists, whatever the control does with BM_SETCHECK.
PLATFORM_API BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    HWND item = GetDlgItem(hDlg, nIDButton);
    if (!item)
        return FALSE;
    SendMessageW(item, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

PLATFORM_API UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    HWND item = GetDlgItem(hDlg, nIDButton);
    return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

PLATFORM_API BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton,
                                   int nIDCheckButton) {
    // Every id in the inclusive range that exists gets a message, and gaps are skipped. The call
    // returns TRUE even when none exists, and does nothing when first > last.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        HWND item = GetDlgItem(hDlg, id);
        if (item)
            SendMessageW(item, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

PLATFORM_API BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
    return device::apiCall(FALSE, [&](const DeviceParts&) -> BOOL {
        if (!lpMsg)
            return FALSE;
        // DialogManager::isDialogMessage dispatches every message it accepts, so after TRUE the
        // caller must not dispatch the message again.
        return DialogManager::isDialogMessage(hDlg, *lpMsg) ? TRUE : FALSE;
    });
}

PLATFORM_API HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    return device::apiCall(HWND{}, [&](const DeviceParts&) -> HWND {
        return DialogManager::nextTabItem(hDlg, hCtl, bPrevious != FALSE);
    });
}

PLATFORM_API HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    return device::apiCall(HWND{}, [&](const DeviceParts&) -> HWND {
        return DialogManager::nextGroupItem(hDlg, hCtl, bPrevious != FALSE);
    });
}

PLATFORM_API LONG GetDialogBaseUnits() {
    return device::apiCall(LONG(0), [&](const DeviceParts& parts) -> LONG {
        WindowSystem* ws = parts.windows;
        int x, y;
        // Base units at the caller's scale, packed with x in the low word and y in the high word.
        ws->dialogBaseUnits(ws->callerScale(), x, y);
        return static_cast<LONG>(MAKELONG(WORD(x), WORD(y)));
    });
}

// Uses the base units stored when DialogManager created the dialog; any other window fails. x is
// multiplied by baseX/4 and y by baseY/8, rounding half away from zero. With base units 8 and 16,
// left 5 -> (40+2)/4 = 10 and top 3 -> (48+4)/8 = 6.
PLATFORM_API BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
    return device::apiCall(FALSE, [&](const DeviceParts& parts) -> BOOL {
        WindowSystem* ws = parts.windows;
        if (!lpRect)
            return FALSE;
        int x, y;
        {
            std::lock_guard lock(ws->lock());
            Window* w = ws->windowLocked(hDlg);
            if (!w || !w->dialog) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
            x = w->dialog->baseUnitX;
            y = w->dialog->baseUnitY;
        }
        auto mul = [](LONG v, int m, int d) {
            long long p = static_cast<long long>(v) * m;
            return static_cast<LONG>(p >= 0 ? (p + d / 2) / d : (p - d / 2) / d);
        };
        lpRect->left = mul(lpRect->left, x, 4);
        lpRect->right = mul(lpRect->right, x, 4);
        lpRect->top = mul(lpRect->top, y, 8);
        lpRect->bottom = mul(lpRect->bottom, y, 8);
        return TRUE;
    });
}
