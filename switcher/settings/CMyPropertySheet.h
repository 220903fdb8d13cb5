#pragma once

// The settings sheet: the four pages that edit the profile store, and a command bar whose one
// button leaves the sheet without taking anything over.

#include <memory>

#include "platform/afx/afx.h"

class CMyPropertySheet : public CPropertySheet {
public:
    CMyPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CMyPropertySheet() override;

    INT_PTR DoModal() override;

protected:
    BOOL OnInitDialog() override;
    void OnBarCancel();

    DECLARE_MESSAGE_MAP()

private:
    // Made with the sheet's window and dropped when it is gone; the sheet does without it
    // when it cannot be allocated.
    std::unique_ptr<CCeCommandBar> m_pCommandBar;
};
