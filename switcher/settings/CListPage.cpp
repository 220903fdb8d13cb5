/*
 * Implements the shared list page. Load and Save move the list text between the page and its store
 * value, closing the passed holder before and after. OnInitDialog splits that text into list-box
 * entries, which Add, Del and the combo box then edit. OnApply joins the entries back into the
 * text that Save writes.
 */
#include "switcher/settings/CListPage.h"

#include <string>

#include "switcher/app/ListText.h"
#include "switcher/app/RegKeyHolder.h"
#include "switcher/res/resource.h"

namespace {

CString ListEntry(HWND list, int index) {
    // A failing LB_GETTEXTLEN gives LB_ERR, which is negative, and an empty string. For "abc" the
    // buffer is 4 characters so the list box can write its terminator, and it is then trimmed to
    // 3.
    LRESULT length = ::SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0);
    if (length < 0)
        return {};
    std::u16string text(size_t(length) + 1, u'\0');
    ::SendMessageW(list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return CString(text);
}

CString ComboEntry(HWND combo, int index) {
    LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(index), 0);
    if (length < 0)
        return {};
    std::u16string text(size_t(length) + 1, u'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return CString(text);
}

} // namespace

BEGIN_MESSAGE_MAP(CListPage, CPropertyPage)
ON_BN_CLICKED(IDC_ADD, OnAdd)
ON_BN_CLICKED(IDC_DEL, OnDel)
ON_CBN_EDITCHANGE(IDC_ENTRY, OnEditChange)
ON_CBN_SELCHANGE(IDC_ENTRY, OnChoose)
END_MESSAGE_MAP()

CListPage::CListPage(UINT nIDTemplate, int nIDList, LPCWSTR pszKey, LPCWSTR pszValue)
    : CPropertyPage(nIDTemplate), m_nIDList(nIDList), m_pszKey(pszKey), m_pszValue(pszValue) {}

CListPage::~CListPage() = default;

void CListPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ENTRY, m_cbEntry);
    DDX_Control(pDX, IDC_DEL, m_btnDel);
    DDX_Control(pDX, IDC_ADD, m_btnAdd);
    DDX_Control(pDX, m_nIDList, m_lbEntries);
    DDX_CBString(pDX, IDC_ENTRY, m_strCombo);
}

void CListPage::Load(RegKeyHolder& key) {
    // Closing first means that if Open fails, no other page's key stays held.
    key.Close();
    if (key.Open(HKEY_LOCAL_MACHINE, m_pszKey) == ERROR_SUCCESS)
        m_strList = CString(ReadListText(key, m_pszValue));
    key.Close();
}

void CListPage::Save(RegKeyHolder& key) {
    key.Close();
    // Create makes the key when it does not exist yet.
    if (key.Create(HKEY_LOCAL_MACHINE, m_pszKey) == ERROR_SUCCESS)
        key.WriteString(m_pszValue, m_strList);
    key.Close();
}

// Every piece of the list text becomes an entry, empty ones and repeated ones included; the
// list box puts each at its sorted place.
BOOL CListPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    for (const std::u16string& entry : SplitListText(m_strList.str()))
        m_lbEntries.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    UpdateData(FALSE);
    return TRUE;
}

// An empty text, or one already listed in any letter case, is not added. The text stays in the
// field, so Add stays enabled.
void CListPage::OnAdd() {
    UpdateData(TRUE);
    if (m_strCombo.IsEmpty())
        return;
    // WPARAM(-1) searches the whole list from its first entry.
    if (m_lbEntries.SendMessage(LB_FINDSTRINGEXACT, WPARAM(-1),
                                reinterpret_cast<LPARAM>(LPCWSTR(m_strCombo))) != LB_ERR)
        return;
    m_lbEntries.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LPCWSTR(m_strCombo)));
    UpdateData(FALSE);
}

void CListPage::OnDel() {
    UpdateData(TRUE);
    LRESULT selected = m_lbEntries.SendMessage(LB_GETCURSEL);
    if (selected != LB_ERR)
        m_lbEntries.SendMessage(LB_DELETESTRING, WPARAM(selected));
    // Del is disabled after every click, even when nothing was selected; only OnListSelChange
    // enables it again.
    m_btnDel.EnableWindow(FALSE);
    UpdateData(FALSE);
}

void CListPage::OnEditChange() {
    UpdateData(TRUE);
    m_btnAdd.EnableWindow(!m_strCombo.IsEmpty());
}

// While the selection changes the field still shows the old text, so the entry is read from the
// list.
void CListPage::OnChoose() {
    LRESULT chosen = m_cbEntry.SendMessage(CB_GETCURSEL);
    if (chosen == CB_ERR)
        return;
    m_strCombo = ComboEntry(m_cbEntry, int(chosen));
    UpdateData(FALSE);
    OnEditChange();
}

void CListPage::OnListSelChange() {
    m_btnDel.EnableWindow(m_lbEntries.SendMessage(LB_GETCURSEL) != LB_ERR);
}

BOOL CListPage::OnApply() {
    UpdateData(TRUE);
    std::u16string text;
    int count = int(m_lbEntries.SendMessage(LB_GETCOUNT));
    for (int i = 0; i < count; ++i) {
        text += ListEntry(m_lbEntries, i).str();
        text += u';';
    }
    // Drops the trailing separator: entries "a" and "b" build "a;b;", which is stored as "a;b",
    // and no entries store an empty text.
    if (!text.empty())
        text.pop_back();
    m_strList = CString(text);
    // Always accepts; the entries are not checked.
    return TRUE;
}
