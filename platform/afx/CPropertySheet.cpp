/*
 * Runs a modal sheet from a dialog template built in memory, with a tab control along the bottom
 * whose item index equals the page's index in m_pages. m_created runs parallel to m_pages and
 * marks which pages have a window; ShowPage makes a page's window the first time it is shown, then
 * sets m_active and brings the page to the front. Every switch, whether by a tap on a tab or by
 * SetActivePage, first asks the active page's OnKillActive, and OnOK does the same before it
 * applies the created pages. RecalcLayout runs when the sheet is initialised, after each new page
 * is made and once more through a posted message.
 */
#include "platform/afx/CPropertySheet.h"

#include <algorithm>
#include <cstring>

#include "platform/afx/CWinApp.h"
#include "platform/commctrl.h"

namespace {

// Posted to the sheet after its initialisation, when a derived sheet has added its bars.
constexpr UINT kWmRecalcLayout = WM_APP + 0x3F0;

} // namespace

CPropertySheet::CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CDialog(0, pParentWnd), m_strCaption(pszCaption), m_nStartPage(iSelectPage) {}

CPropertySheet::~CPropertySheet() = default;

// Null pages are dropped, so m_pages and m_created stay the same length and every stored page can
// be dereferenced.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
    if (!pPage)
        return;
    m_pages.push_back(pPage);
    m_created.push_back(false);
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    return m_active >= 0 ? m_pages[size_t(m_active)] : nullptr;
}

INT_PTR CPropertySheet::DoModal() {
    // An empty template with the caption; the initialisation sizes the sheet and makes the tab
    // control and the first page.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / 2);
    DLGTEMPLATE header{};
    header.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    header.dwExtendedStyle = WS_EX_CAPTIONOKBTN;
    header.cx = 159;
    header.cy = 118;
    std::memcpy(words.data(), &header, sizeof header);
    words.push_back(0); // no menu
    words.push_back(0); // the dialog class
    for (WCHAR c : m_strCaption.str())
        words.push_back(c);
    words.push_back(0);
    // The words are copied into DWORDs because dialog templates must be DWORD-aligned, and the
    // size rounds up: 17 words are 34 bytes and take (34 + 3) / 4 = 9 DWORDs, with the last two
    // bytes left zero.
    std::vector<DWORD> aligned((words.size() * 2 + 3) / 4);
    std::memcpy(aligned.data(), words.data(), words.size() * 2);
    // Resets the per-run state, so a second DoModal makes each page's window again and each page's
    // next OnSetActive counts as its first.
    m_active = -1;
    std::fill(m_created.begin(), m_created.end(), false);
    for (auto* page : m_pages)
        page->m_bFirstSetActive = true;
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : HWND{};
    INT_PTR result = ::DialogBoxIndirectParamW(AfxGetResourceHandle(),
                                               reinterpret_cast<LPCDLGTEMPLATEW>(aligned.data()),
                                               parent, DialogProc, reinterpret_cast<LPARAM>(this));
    // The dialog has ended at this point; clearing the handles makes SetActivePage return FALSE
    // and RecalcLayout do nothing until the next DoModal.
    m_hWnd = HWND{};
    m_tab = HWND{};
    return result;
}

BOOL CPropertySheet::OnInitDialog() {
    CDialog::OnInitDialog();
    m_tab =
        ::CreateWindowExW(0, u"SysTabControl32", u"", WS_CHILD | WS_VISIBLE | TCS_BOTTOM, 0, 0, 0,
                          0, m_hWnd, HMENU(std::uint32_t(kTabControlId)), HINSTANCE{}, nullptr);
    // The tabs are inserted in m_pages order, so a tab's index and its page's index are always the
    // same.
    for (size_t i = 0; i < m_pages.size(); ++i) {
        CString title = m_pages[i]->GetTitle();
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(LPCWSTR(title));
        ::SendMessageW(m_tab, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    RecalcLayout();
    // A start page out of range falls back to the first page; with no pages, no page is shown and
    // m_active stays -1.
    int start = m_nStartPage < m_pages.size() ? int(m_nStartPage) : 0;
    if (!m_pages.empty()) {
        ::SendMessageW(m_tab, TCM_SETCURSEL, WPARAM(start), 0);
        ShowPage(start);
    }
    ::PostMessageW(m_hWnd, kWmRecalcLayout, 0, 0);
    return TRUE;
}

RECT CPropertySheet::PageRect() const {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Bars along the top (a command bar) push everything down.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        // CommandBar_Height is 0 for other kinds of child, so only visible command bars push the
        // top down; a bar 26 high, for example, moves the top to 26.
        if (::IsWindowVisible(child))
            client.top = std::max<LONG>(client.top, ::CommandBar_Height(child));
    }
    return client;
}

void CPropertySheet::RecalcLayout() {
    if (!m_tab)
        return;
    RECT area = PageRect();
    // TCM_ADJUSTRECT with FALSE shrinks this copy to the tab control's display area. For example,
    // with the area running from 26 to 268 and the display bottom at 240, the tabs take 240 to 268
    // and the pages take 26 to 240.
    RECT display = area;
    ::SendMessageW(m_tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    // The tab control is only the strip of tabs, so that taps above it reach the page.
    ::MoveWindow(m_tab, area.left, display.bottom, area.right - area.left,
                 area.bottom - display.bottom, TRUE);
    for (size_t i = 0; i < m_pages.size(); ++i) {
        // Only created pages have windows to move; a page made later is placed by the RecalcLayout
        // call in ShowPage.
        if (m_created[i])
            ::MoveWindow(m_pages[i]->m_hWnd, area.left, area.top, area.right - area.left,
                         display.bottom - area.top, TRUE);
    }
}

bool CPropertySheet::ShowPage(int index) {
    CPropertyPage* page = m_pages[size_t(index)];
    // If CreatePage fails, m_active and the page on screen stay as they were.
    if (!m_created[size_t(index)]) {
        if (!page->CreatePage(m_hWnd))
            return false;
        m_created[size_t(index)] = true;
        RecalcLayout();
    }
    int previous = m_active;
    m_active = index;
    // The page refreshes its values before it becomes visible, and the new page is shown before
    // the old one is hidden.
    page->OnSetActive();
    ::ShowWindow(page->m_hWnd, SW_SHOW);
    if (previous >= 0 && previous != index)
        ::ShowWindow(m_pages[size_t(previous)]->m_hWnd, SW_HIDE);
    if (HWND first = ::GetNextDlgTabItem(page->m_hWnd, HWND{}, FALSE))
        ::SetFocus(first);
    return true;
}

BOOL CPropertySheet::SetActivePage(int nPage) {
    if (nPage < 0 || nPage >= GetPageCount() || !m_hWnd)
        return FALSE;
    if (nPage == m_active)
        return TRUE;
    // A failed check leaves both the tab selection and the active page unchanged.
    if (CPropertyPage* page = GetActivePage(); page && !page->OnKillActive())
        return FALSE;
    ::SendMessageW(m_tab, TCM_SETCURSEL, WPARAM(nPage), 0);
    return ShowPage(nPage);
}

void CPropertySheet::OnOK() {
    if (CPropertyPage* page = GetActivePage(); page && !page->OnKillActive())
        return;
    // Pages that were never shown have no window and get no OnApply.
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_created[i])
            m_pages[i]->OnApply();
    }
    EndDialog(IDOK);
}

void CPropertySheet::OnCancel() {
    // CPropertyPage's own OnCancel does nothing, so this call reaches only pages that override it.
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_created[i])
            m_pages[i]->OnCancel();
    }
    EndDialog(IDCANCEL);
}

INT_PTR CPropertySheet::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kWmRecalcLayout) {
        RecalcLayout();
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->hwndFrom == m_tab) {
            LRESULT result = 0;
            if (header->code == TCN_SELCHANGING) {
                CPropertyPage* page = GetActivePage();
                // A TRUE result stops the tab control from changing its selection; the result is
                // FALSE when no page is active.
                result = page && !page->OnKillActive() ? TRUE : FALSE;
            } else if (header->code == TCN_SELCHANGE) {
                // Reads the newly selected tab, whose index is also the page's index.
                int index = int(::SendMessageW(m_tab, TCM_GETCURSEL, 0, 0));
                if (index >= 0 && index < GetPageCount())
                    ShowPage(index);
            }
            ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
            return TRUE;
        }
    }
    return CDialog::HandleMessage(message, wParam, lParam);
}
