#pragma once

// A dialog from a template of the program's resources. Its initialisation fills combo boxes
// from the template's initialisation data, shows the members in the controls, and gives a
// top-level dialog the Pocket PC presentation: full screen below the taskbar, input panel
// lowered, OK in the title bar.

#include "platform/afx/CDataExchange.h"
#include "platform/afx/CWnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Runs the dialog modally; the result EndDialog gave, or -1 when it could not be made.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    // The window procedure of every class-library dialog and page.
    static INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    virtual BOOL OnInitDialog();
    // Takes the values over and ends the dialog with IDOK; a failed check keeps it open.
    virtual void OnOK();
    virtual void OnCancel();
    // Whether the initialisation gives the Pocket PC full-screen presentation (not for pages).
    virtual bool WantsFullScreen() const { return true; }
    // Fills the controls from the template's RT_DLGINIT data; false when the data is damaged.
    bool ExecuteDlgInit(UINT nIDTemplate);
    // Creates the window as a modeless child or owned dialog (property pages).
    HWND CreateIndirectChild(HWND parent);
    // Every message of the window comes here first.
    virtual INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()

private:
    void OnOKCommand() { OnOK(); }
    void OnCancelCommand() { OnCancel(); }
};
