#pragma once

// The switcher's main dialog: tells the current mode, switches to the other one or applies the
// current one again, each followed by a soft reset, and opens the settings sheet.

#include "platform/afx/afx.h"

class CSwitchDlg : public CDialog {
public:
    explicit CSwitchDlg(CWnd* pParent = nullptr);
    ~CSwitchDlg() override;

    CString m_strCommandLine; // lower-cased and trimmed; "-reset" switches at once
    CButton m_btnSettings;
    CButton m_btnSwitch;
    CString m_strModeText;
    HICON m_hIcon;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnSwitch();
    void OnCancelButton();
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSettings();
    void OnApplyReset();

    DECLARE_MESSAGE_MAP()

private:
    // Asks for the reset; being back here means it failed, and the user is told.
    void ResetOrComplain();
};
