// The class library's probe: a property sheet of three pages with a command bar. What the sheet
// ended with and what each page held is written to HKCU\Software\AfxProbe for the test to read.

#include <string>

#include "afxprobe_ids.h"
#include "platform/afx/afx.h"

namespace {

// Each OnApply appends its page's mark, '1', '2' or '3'; the whole string is stored as Applied
// after the sheet closes.
std::u16string g_applied; // the pages told to apply, in order

class CFirstPage : public CPropertyPage {
public:
    CFirstPage() : CPropertyPage(IDD_PAGE_FIRST) {}
    // Starting values: DDX puts them into IDC_NUMBER and IDC_DIRECTION when the page opens and
    // reads the controls back on save, so the registry gets either these or the edited values.
    DWORD m_number = 7;
    int m_direction = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, IDC_NUMBER, m_number);
        DDX_CBIndex(pDX, IDC_DIRECTION, m_direction);
    }
    BOOL OnApply() override {
        g_applied += u"1";
        return TRUE;
    }
};

class CTextPage : public CPropertyPage {
public:
    // Pages two and three share this class: id picks the dialog template, control the field
    // exchanged with m_text, mark the character added on apply.
    CTextPage(UINT id, int control, char16_t mark, LPCWSTR text)
        : CPropertyPage(id), m_control(control), m_mark(mark), m_text(text) {}
    int m_control;
    char16_t m_mark;
    CString m_text;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, m_control, m_text); }
    BOOL OnApply() override {
        g_applied += m_mark;
        return TRUE;
    }
};

class CProbeSheet : public CPropertySheet {
public:
    using CPropertySheet::CPropertySheet;
    CCeCommandBar m_bar;

protected:
    // The base runs first so the sheet window exists to host the bar; if Create fails the sheet
    // still opens, without a bar.
    BOOL OnInitDialog() override {
        BOOL result = CPropertySheet::OnInitDialog();
        if (m_bar.Create(this)) {
            m_bar.LoadToolBar(IDR_BAR);
            m_bar.Show(TRUE);
        }
        return result;
    }
    // Reached by ID_BAR_CANCEL from the bar; ends the modal loop with IDCANCEL, which is stored as
    // Result.
    void OnBarCancel() { EndDialog(IDCANCEL); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeSheet, CPropertySheet)
ON_COMMAND(ID_BAR_CANCEL, OnBarCancel)
END_MESSAGE_MAP()

void Store(HKEY key, LPCWSTR name, DWORD value) {
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
}

void Store(HKEY key, LPCWSTR name, const CString& text) {
    // Size counts the terminator at two bytes per UTF-16 unit: "two" gives (3 + 1) * 2 = 8.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(LPCWSTR(text)),
                   DWORD((text.GetLength() + 1) * 2));
}

class CProbeApp : public CWinApp {
public:
    BOOL InitInstance() override {
        CFirstPage first;
        CTextPage second(IDD_PAGE_SECOND, IDC_TEXT, u'2', u"two");
        CTextPage third(IDD_PAGE_THIRD, IDC_THIRD, u'3', u"three");
        CProbeSheet sheet(u"Probe Sheet", nullptr, 0);
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        sheet.AddPage(&third);
        // Page fields are read only after this returns.
        INT_PTR result = sheet.DoModal();
        HKEY key{};
        if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\AfxProbe", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) == ERROR_SUCCESS) {
            Store(key, u"Result", DWORD(result));
            Store(key, u"Number", first.m_number);
            Store(key, u"Direction", DWORD(first.m_direction));
            Store(key, u"Second", second.m_text);
            Store(key, u"Third", third.m_text);
            Store(key, u"Applied", CString(g_applied));
            RegCloseKey(key);
        }
        return FALSE;
    }
};

CProbeApp theApp;

} // namespace
