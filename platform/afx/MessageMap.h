/*
 * Defines the table layout that CWnd::OnWndMsg walks and the macros that build one table per
 * class. DECLARE_MESSAGE_MAP in the class body and BEGIN_MESSAGE_MAP/END_MESSAGE_MAP in a source
 * file go together. BEGIN defines both GetMessageMap and the static GetThisMessageMap and opens a
 * static array of entries; the entry macros add rows; END adds the zero row and links the table to
 * the base class's table. Each row's handler is a thunk template instantiated for one class and
 * member function: it casts the CWnd back to that class and unpacks wParam and lParam.
 */
#pragma once

// Message maps: each window class keeps a table from message, notification code and control id
// to a handler, searched in table order and then in its base class's table.
//
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//       ON_BN_CLICKED(IDC_GO, OnGo)
//       ON_WM_KEYDOWN()
//   END_MESSAGE_MAP()

#include "platform/window.h"

class CWnd;

// The table's handlers are small functions that call the member function with the message's
// arguments unpacked as that kind of handler takes them.
using AFX_HANDLER = LRESULT (*)(CWnd* wnd, WPARAM wParam, LPARAM lParam);

// One row of the table. OnWndMsg stops at the first row whose nMessage is 0, and compares nCode
// and nID only for WM_COMMAND and WM_NOTIFY.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // the window message, 0 at the end of the table
    UINT nCode;    // WM_COMMAND and WM_NOTIFY: the notification code
    UINT nID;      // WM_COMMAND and WM_NOTIFY: the control or command id
    AFX_HANDLER pfn;
};

struct AFX_MSGMAP {
    // A null pointer ends the chain; END_MESSAGE_MAP points it at the base class's
    // GetThisMessageMap.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

namespace afx_detail {

// The static_cast relies on the routed window being a T, which holds when this table was reached
// through T's GetMessageMap.
template <class T, void (T::*F)()> LRESULT CommandThunk(CWnd* wnd, WPARAM, LPARAM) {
    (static_cast<T*>(wnd)->*F)();
    return 0;
}

template <class T, void (T::*F)(NMHDR*, LRESULT*)>
LRESULT NotifyThunk(CWnd* wnd, WPARAM, LPARAM lParam) {
    // The handler writes its result through the pointer; because it starts at 0, a handler that
    // writes nothing returns 0.
    LRESULT result = 0;
    (static_cast<T*>(wnd)->*F)(reinterpret_cast<NMHDR*>(lParam), &result);
    return result;
}

// For WM_KEYDOWN, wParam is the key, the low word of lParam is the repeat count and the high word
// holds the key flags.
template <class T, void (T::*F)(UINT, UINT, UINT)>
LRESULT KeyThunk(CWnd* wnd, WPARAM wParam, LPARAM lParam) {
    (static_cast<T*>(wnd)->*F)(UINT(wParam), LOWORD(DWORD_PTR(lParam)), HIWORD(DWORD_PTR(lParam)));
    return 0;
}

template <class T, LRESULT (T::*F)(WPARAM, LPARAM)>
LRESULT MessageThunk(CWnd* wnd, WPARAM wParam, LPARAM lParam) {
    return (static_cast<T*>(wnd)->*F)(wParam, lParam);
}

} // namespace afx_detail

// Ends with protected:, so members declared after it in the class are protected.
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

// The entry macros and END_MESSAGE_MAP use the names ThisClass and TheBaseClass; the base class
// must have a static GetThisMessageMap that can be reached from here.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass = theClass;                                                                \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Closes the array with the terminating row and then the function; the static map is built once,
// on the first call.
#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, nullptr }                                                                           \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};  \
    return &messageMap;                                                                            \
    }

// Code 0 means this entry matches only a WM_COMMAND whose high word (the notification code) is 0.
#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, 0, UINT(id), &afx_detail::CommandThunk<ThisClass, &ThisClass::memberFxn>},
#define ON_CONTROL(code, id, memberFxn)                                                            \
    {WM_COMMAND, UINT(code), UINT(id), &afx_detail::CommandThunk<ThisClass, &ThisClass::memberFxn>},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_NOTIFY(code, id, memberFxn)                                                             \
    {WM_NOTIFY, UINT(code), UINT(id), &afx_detail::NotifyThunk<ThisClass, &ThisClass::memberFxn>},
// For ordinary messages the 0 code and id are never compared; the member takes wParam and lParam
// and returns the message's result.
#define ON_MESSAGE(message, memberFxn)                                                             \
    {UINT(message), 0, 0, &afx_detail::MessageThunk<ThisClass, &ThisClass::memberFxn>},
// Needs the class to have a member OnKeyDown(UINT, UINT, UINT).
#define ON_WM_KEYDOWN() {WM_KEYDOWN, 0, 0, &afx_detail::KeyThunk<ThisClass, &ThisClass::OnKeyDown>},
