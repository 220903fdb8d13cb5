#pragma once

// One page of a property sheet: a child dialog from its own template, made the first time its
// tab is shown. It shows its values when made and whenever it becomes active again, and takes
// them over when the user leaves it; a failed check keeps it active.

#include "platform/afx/CDialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT nIDTemplate);
    ~CPropertyPage() override;

    // The tab's caption: the title of the page's dialog template.
    CString GetTitle() const;

    // Becoming active: shows the values again (the first time, the initialisation did).
    virtual BOOL OnSetActive();
    // Being left: takes the values over; false keeps the page active.
    virtual BOOL OnKillActive();
    // The sheet was accepted: the page applies its data.
    virtual BOOL OnApply();

protected:
    // A page ends nothing itself; the sheet's OK and Cancel do.
    void OnOK() override {}
    void OnCancel() override {}
    bool WantsFullScreen() const override { return false; }

private:
    friend class CPropertySheet;
    // Makes the page's window as a child of the sheet; false when it cannot be made.
    bool CreatePage(HWND sheet);
    bool m_bFirstSetActive = true;
};
