#pragma once

// What the Registry and Files pages share: a sorted list of entries kept as one list text, a
// combo box to type or choose an entry in, and Add and Del buttons. The pages differ in their
// template, their list box and the entries their combo box offers.

#include "platform/afx/afx.h"

class RegKeyHolder;

class CListPage : public CPropertyPage {
public:
    CListPage(UINT nIDTemplate, int nIDList, LPCWSTR pszKey, LPCWSTR pszValue);
    ~CListPage() override;

    // The list text from and to its value in the profile store; a value that cannot be read
    // leaves the text as it was.
    void Load(RegKeyHolder& key);
    void Save(RegKeyHolder& key);

    CString m_strList;  // the entries joined by ";", nothing after the last one
    CString m_strCombo; // the text of the combo box's field
    CComboBox m_cbEntry;
    CButton m_btnDel;
    CButton m_btnAdd;
    CListBox m_lbEntries;

    // Applying rebuilds the list text from the list box, in its sorted order.
    BOOL OnApply() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnAdd();
    void OnDel();
    void OnEditChange();
    void OnChoose();
    void OnListSelChange();

    DECLARE_MESSAGE_MAP()

private:
    int m_nIDList;
    LPCWSTR m_pszKey;
    LPCWSTR m_pszValue;
};
