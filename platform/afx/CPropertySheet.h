#pragma once

// A modal property sheet in the Pocket PC style: it fills the screen below the taskbar, its tabs
// run along the bottom edge, OK sits in the title bar and there is no Apply button.
//
// A page's window is made the first time its tab is shown. Leaving a page takes its values over,
// and a failed check keeps it in front. OK takes the active page's values over (a failure keeps
// the sheet open on it), tells every page whose window was made to apply, in tab order, and ends
// the sheet with IDOK. Cancel ends it with IDCANCEL and takes nothing over.

#include <vector>

#include "platform/afx/CDialog.h"
#include "platform/afx/CPropertyPage.h"

class CPropertySheet : public CDialog {
public:
    explicit CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const { return m_pages.at(size_t(nPage)); }
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_active; }
    // Brings a page to the front as a tap on its tab would; false when the active page keeps
    // the front (a failed check) or the index is wrong.
    BOOL SetActivePage(int nPage);
    HWND GetTabControl() const { return m_tab; }

    INT_PTR DoModal() override;

    // The tab control's id among the sheet's children.
    static constexpr int kTabControlId = 0x3020;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Places the tab control and the pages below whatever bars sit at the top of the sheet.
    void RecalcLayout();

    CString m_strCaption;
    UINT m_nStartPage;

private:
    bool ShowPage(int index);
    RECT PageRect() const;

    std::vector<CPropertyPage*> m_pages;
    std::vector<bool> m_created;
    int m_active = -1;
    HWND m_tab{};
};
