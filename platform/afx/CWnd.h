#pragma once

// A window as the class library sees it: the handle and the calls the dialogs make on it, and
// the message map that routes the window's messages to member functions.

#include <map>
#include <memory>

#include "platform/afx/CString.h"
#include "platform/afx/MessageMap.h"
#include "platform/window.h"

class CDataExchange;

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd{};

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // A window object for the child; it belongs to this window object and stays valid as long
    // as it does. Null when there is no such child.
    CWnd* GetDlgItem(int nID);
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    void SetWindowText(LPCWSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    DWORD GetStyle() const { return DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    // WM_SETICON: the large icon (bBigIcon) or the small one; returns the one it replaces.
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    // Centres the window over its owner or parent, or over the screen.
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    // Moves values between the members and the controls: from the controls into the members
    // (bSaveAndValidate) or back. False when a check failed; the user has been told then.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Routes one message through the message maps; false when no entry handles it.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

protected:
    virtual void DoDataExchange(CDataExchange* pDX) {}
    // The default handling of the message being routed now.
    LRESULT Default();

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }

    // The message being routed, for Default().
    struct CurrentMessage {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
        bool defaultWanted = false;
    };
    CurrentMessage m_current;

private:
    std::map<int, std::unique_ptr<CWnd>> m_children;
};

// Control classes: windows that the dialog binds to members with DDX_Control.
class CButton : public CWnd {
public:
    int GetCheck() const { return int(::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0)); }
    void SetCheck(int nCheck) { ::SendMessageW(m_hWnd, BM_SETCHECK, WPARAM(nCheck), 0); }
};
class CStatic : public CWnd {};
class CEdit : public CWnd {};
class CComboBox : public CWnd {};
class CListBox : public CWnd {};
