/*
 * Drives dialogs through one static window procedure: DoModal or CreateIndirectChild passes the
 * object as creation parameter, WM_INITDIALOG stores it in DWLP_USER, and later messages reach
 * HandleMessage and the message map. The initialisation data is applied before OnInitDialog shows
 * the members.
 */
#include "platform/afx/CDialog.h"

#include <cstring>

#include "platform/afx/CWinApp.h"
#include "platform/loader.h"
#include "platform/shell.h"

// The private wrappers route IDOK and IDCANCEL into the virtual handlers, so a subclass overrides
// OnOK or OnCancel rather than the map.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOKCommand)
ON_COMMAND(IDCANCEL, OnCancelCommand)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal() {
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : HWND{};
    INT_PTR result =
        ::DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(WORD(m_nIDTemplate)), parent,
                          DialogProc, reinterpret_cast<LPARAM>(this));
    // The window is gone once DialogBoxParamW returns; clearing the handle leaves the object ready
    // for another DoModal.
    m_hWnd = HWND{};
    return result;
}

HWND CDialog::CreateIndirectChild(HWND parent) {
    return ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(WORD(m_nIDTemplate)),
                                parent, DialogProc, reinterpret_cast<LPARAM>(this));
}

void CDialog::EndDialog(int nResult) {
    ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    // Child dialogs such as pages skip this; returning TRUE lets the dialog manager give the first
    // control the focus.
    if (WantsFullScreen() && !(GetStyle() & WS_CHILD)) {
        SHINITDLGINFO info{};
        info.dwMask = SHIDIM_FLAGS;
        info.hDlg = m_hWnd;
        info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
        ::SHInitDialog(&info);
    }
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// Initialisation data: records of a WORD control id, a WORD message, a DWORD byte count and
// that many bytes of 8-bit text, the list ending with a control id of 0. The messages are the
// list and combo box "add string" ones, in their current and their 16-bit numbering.
bool CDialog::ExecuteDlgInit(UINT nIDTemplate) {
    HINSTANCE instance = AfxGetResourceHandle();
    HRSRC info = ::FindResourceW(instance, MAKEINTRESOURCEW(WORD(nIDTemplate)), RT_DLGINIT);
    if (!info)
        return true;
    HGLOBAL handle = ::LoadResource(instance, info);
    auto* data = static_cast<const BYTE*>(::LockResource(handle));
    DWORD size = ::SizeofResource(instance, info);
    if (!data)
        return true;
    constexpr UINT kWin16LbAddString = 0x0401;
    constexpr UINT kWin16CbAddString = 0x0403;
    DWORD at = 0;
    // Fewer than two bytes left ends the list as a zero id would.
    while (at + 2 <= size) {
        WORD id, message;
        DWORD length;
        std::memcpy(&id, data + at, 2);
        if (id == 0)
            return true;
        if (at + 8 > size)
            return false;
        std::memcpy(&message, data + at + 2, 2);
        std::memcpy(&length, data + at + 4, 4);
        at += 8;
        if (length > size - at)
            return false;
        std::u16string text;
        // Each byte becomes one UTF-16 unit, stopping at the first zero. Traced: id 1001, message
        // 0x0403, length 4, bytes Red and 0 add "Red" via CB_ADDSTRING and move at on by 12.
        for (DWORD i = 0; i < length && data[at + i] != 0; ++i)
            text += char16_t(data[at + i]);
        at += length;
        UINT send = message;
        if (message == kWin16LbAddString)
            send = LB_ADDSTRING;
        else if (message == kWin16CbAddString)
            send = CB_ADDSTRING;
        if (send != LB_ADDSTRING && send != CB_ADDSTRING)
            continue;
        ::SendDlgItemMessageW(m_hWnd, id, send, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    return true;
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        return FALSE;
    // A dialog procedure's return only says handled or not, so a notification's answer goes
    // through DWLP_MSGRESULT.
    if (message == WM_NOTIFY)
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialog*>(lParam);
        if (!dialog)
            return FALSE;
        dialog->m_hWnd = hwnd;
        ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        dialog->ExecuteDlgInit(dialog->m_nIDTemplate);
        return dialog->OnInitDialog();
    }
    auto* dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    // Messages arriving before WM_INITDIALOG find no object and get the default handling.
    if (!dialog)
        return FALSE;
    // WM_NCDESTROY is the window's last message: slot and handle are cleared so the object no
    // longer refers to a dead window.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        dialog->m_hWnd = HWND{};
        return FALSE;
    }
    return dialog->HandleMessage(message, wParam, lParam);
}
