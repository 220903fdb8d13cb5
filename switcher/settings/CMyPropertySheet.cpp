/*
 * Adds a command bar to the standard property sheet for the length of one DoModal: it is created
 * in OnInitDialog and released once the modal loop returns.
 */
#include "switcher/settings/CMyPropertySheet.h"

#include <new>

#include "switcher/res/resource.h"

BEGIN_MESSAGE_MAP(CMyPropertySheet, CPropertySheet)
ON_COMMAND(ID_SETTINGS_CANCEL, OnBarCancel)
END_MESSAGE_MAP()

CMyPropertySheet::CMyPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}

CMyPropertySheet::~CMyPropertySheet() = default;

INT_PTR CMyPropertySheet::DoModal() {
    INT_PTR result = CPropertySheet::DoModal();
    // The sheet's window is gone by now, so the bar goes too, and a later DoModal makes a new one.
    m_pCommandBar.reset();
    return result;
}

BOOL CMyPropertySheet::OnInitDialog() {
    BOOL result = CPropertySheet::OnInitDialog();
    m_pCommandBar.reset(new (std::nothrow) CCeCommandBar);
    if (m_pCommandBar && m_pCommandBar->Create(this)) {
        m_pCommandBar->LoadToolBar(IDR_SETTINGS_BAR);
        m_pCommandBar->Show(TRUE);
    }
    return result;
}

// Leaves at once: no page takes its entries over or checks them.
void CMyPropertySheet::OnBarCancel() {
    EndDialog(IDCANCEL);
}
