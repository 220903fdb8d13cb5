/*
 * Implements CWnd's thin wrappers over the window calls, plus message routing. OnWndMsg walks the
 * class's message map and then its base maps, calls the first matching handler, and uses m_current
 * to learn whether that handler asked for Default(). UpdateData passes a CDataExchange to the
 * virtual DoDataExchange and reports whether any check failed.
 */
#include "platform/afx/CWnd.h"

#include "platform/afx/CDataExchange.h"

CWnd::~CWnd() = default;

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    // An empty table with no base map; it ends OnWndMsg's walk for every derived map.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

CWnd* CWnd::GetDlgItem(int nID) {
    HWND child = ::GetDlgItem(m_hWnd, nID);
    if (!child)
        return nullptr;
    // Keeps one child object per id in m_children, so repeated calls return the same pointer; the
    // handle is rewritten on each call, so it follows whichever child has that id now.
    auto& slot = m_children[nID];
    if (!slot)
        slot = std::make_unique<CWnd>();
    slot->m_hWnd = child;
    return slot.get();
}

void CWnd::GetWindowText(CString& rString) const {
    int length = ::GetWindowTextLengthW(m_hWnd);
    // length + 1 leaves room for the terminator, and ReleaseBuffer then cuts the text at that
    // terminator.
    LPWSTR buffer = rString.GetBuffer(length + 1);
    ::GetWindowTextW(m_hWnd, buffer, length + 1);
    rString.ReleaseBuffer();
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    LRESULT old =
        ::SendMessageW(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, LPARAM(hIcon.value));
    return HICON(std::uint32_t(old));
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    HWND over = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetParent(m_hWnd);
    if (!over)
        over = ::GetWindow(m_hWnd, GW_OWNER);
    RECT area{}, mine{};
    ::GetWindowRect(over ? over : ::GetDesktopWindow(), &area);
    ::GetWindowRect(m_hWnd, &mine);
    int width = mine.right - mine.left, height = mine.bottom - mine.top;
    int x = mine.left, y = mine.top;
    // A window that already spans the area in one direction (a full-screen dialog below the
    // taskbar) keeps its place in that direction.
    if (width < area.right - area.left)
        x = area.left + (area.right - area.left - width) / 2;
    // A window flush with the area's bottom edge but starting below its top keeps its y.
    if (height < area.bottom - area.top && !(mine.bottom == area.bottom && mine.top > area.top))
        y = area.top + (area.bottom - area.top - height) / 2;
    if (x == mine.left && y == mine.top)
        return;
    // SetWindowPos expects a child window's position in its parent's client coordinates.
    if (HWND parent = ::GetParent(m_hWnd)) {
        POINT p{x, y};
        ::ScreenToClient(parent, &p);
        x = p.x;
        y = p.y;
    }
    ::SetWindowPos(m_hWnd, HWND{}, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

LRESULT CWnd::Default() {
    // Only marks the message; OnWndMsg then reports it as unhandled, so the caller runs the
    // default handling.
    m_current.defaultWanted = true;
    return 0;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    UINT code = 0, id = 0;
    if (message == WM_COMMAND) {
        code = HIWORD(wParam);
        id = LOWORD(wParam);
    } else if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (!header)
            return FALSE;
        code = header->code;
        id = UINT(header->idFrom);
    }
    // Searches the derived class's table first and then each base's, so a derived entry hides a
    // base entry for the same message.
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nMessage; ++e) {
            if (e->nMessage != message)
                continue;
            // Other messages match on the message alone; nCode and nID are not compared for them.
            if ((message == WM_COMMAND || message == WM_NOTIFY) &&
                (e->nCode != code || e->nID != id))
                continue;
            // m_current is saved and restored so that a handler causing nested routing leaves the
            // outer message's state intact.
            CurrentMessage saved = m_current;
            m_current = {message, wParam, lParam, false};
            LRESULT result = e->pfn(this, wParam, lParam);
            bool handled = !m_current.defaultWanted;
            m_current = saved;
            // The handler's result is written out even when the handler asked for Default().
            if (pResult)
                *pResult = result;
            return handled;
        }
    }
    return FALSE;
}
