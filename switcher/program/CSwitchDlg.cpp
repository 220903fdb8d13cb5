/*
 * Runs the main dialog. At start it finishes any interrupted switch, reads the current mode to set
 * the text and buttons, prepares the profile store and, given "-reset", switches from inside its
 * own initialisation. Both switch buttons apply a mode and then ask for a soft reset, and they
 * report only when control comes back. Settings loads the pages from the store through one holder
 * and saves them back on OK.
 */
#include "switcher/program/CSwitchDlg.h"

#include "switcher/app/Switch.h"
#include "switcher/res/resource.h"
#include "switcher/settings/CMyPropertySheet.h"
#include "switcher/settings/CPageFiles.h"
#include "switcher/settings/CPageFonts.h"
#include "switcher/settings/CPageMisc.h"
#include "switcher/settings/CPageRegistry.h"

CSwitchDlg::CSwitchDlg(CWnd* pParent) : CDialog(IDD_YQVGA_DIALOG, pParent) {
    m_hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

CSwitchDlg::~CSwitchDlg() = default;

void CSwitchDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SETTINGS, m_btnSettings);
    DDX_Control(pDX, IDC_SWITCH, m_btnSwitch);
    DDX_Text(pDX, IDC_INFO, m_strModeText);
}

BEGIN_MESSAGE_MAP(CSwitchDlg, CDialog)
ON_BN_CLICKED(IDC_SWITCH, OnSwitch)
ON_BN_CLICKED(IDC_CANCELBTN, OnCancelButton)
ON_WM_KEYDOWN()
ON_BN_CLICKED(IDC_SETTINGS, OnSettings)
ON_BN_CLICKED(IDC_APPLYRESET, OnApplyReset)
END_MESSAGE_MAP()

BOOL CSwitchDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    CenterWindow();

    // A switch cut short says the mode it was going to before its swap is done.
    CompleteInterruptedSwitch();
    // Settings are enabled only in SE mode, and the switch button names the mode it goes to.
    if (IsSeMode()) {
        m_strModeText = u"You are now in DAdev mode.";
        m_btnSettings.EnableWindow(TRUE);
        m_btnSwitch.SetWindowText(u"yqVGA!");
    } else {
        m_strModeText = u"You are now in YQvga mode. Settings are disabled.";
        m_btnSettings.EnableWindow(FALSE);
        m_btnSwitch.SetWindowText(u"DAdev!");
    }
    UpdateData(FALSE);

    InitProfileStore();
    if (m_strCommandLine == u"-reset")
        OnSwitch();
    return TRUE;
}

void CSwitchDlg::OnSwitch() {
    // The target is the mode not in force now.
    ApplyMode(IsSeMode() ? Mode::YQ : Mode::SE, true);
    ResetOrComplain();
}

void CSwitchDlg::OnApplyReset() {
    // Applies the mode already in force again, then resets.
    ApplyMode(IsSeMode() ? Mode::SE : Mode::YQ, false);
    ResetOrComplain();
}

void CSwitchDlg::ResetOrComplain() {
    SoftReset();
    AfxMessageBox(u"Soft Resetting Failed :(", MB_OK);
}

// Every value of the profile store travels into the pages and, only when the sheet is accepted,
// back out again, all through one holder; nothing of this dialog is refreshed afterwards.
void CSwitchDlg::OnSettings() {
    CMyPropertySheet sheet(u"Settings", this, 0);
    CPageFonts fonts;
    CPageRegistry registry;
    CPageFiles files;
    CPageMisc misc;
    sheet.AddPage(&fonts);
    sheet.AddPage(&registry);
    sheet.AddPage(&files);
    sheet.AddPage(&misc);

    // The list pages close and reopen this holder in each Load and Save, so one holder serves them
    // in turn.
    RegKeyHolder key;
    fonts.Load(key);
    misc.Load(key);
    registry.Load(key);
    files.Load(key);
    if (sheet.DoModal() != IDOK)
        return;
    fonts.Save(key);
    misc.Save(key);
    registry.Save(key);
    files.Save(key);
}

void CSwitchDlg::OnCancelButton() {
    // DoModal returns 0, which CSwitchApp does not look at, as the program ends anyway.
    EndDialog(0);
}

void CSwitchDlg::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    CString text;
    text.Format(u"nChar: %d, nRepCnt: %d, nFlags: %d", nChar, nRepCnt, nFlags);
    AfxMessageBox(text, MB_OK);
    Default();
}
