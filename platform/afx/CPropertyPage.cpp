/*
 * Builds property pages from dialog templates: the template is copied from the resources, its
 * styles rewritten to a borderless child, and the window created under the sheet through the
 * shared dialog procedure. The title comes from the template's own title field. Activation shows
 * the members again, deactivation takes them with checks, and Apply goes through OnOK.
 */
#include "platform/afx/CPropertyPage.h"

#include <cstring>
#include <vector>

#include "platform/afx/CWinApp.h"
#include "platform/loader.h"

namespace {

// The template's bytes, or empty.
std::vector<BYTE> templateBytes(UINT id) {
    HINSTANCE instance = AfxGetResourceHandle();
    HRSRC info = ::FindResourceW(instance, MAKEINTRESOURCEW(WORD(id)), RT_DIALOG);
    if (!info)
        return {};
    auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(instance, info)));
    DWORD size = ::SizeofResource(instance, info);
    if (!data || size < sizeof(DLGTEMPLATE))
        return {};
    return std::vector<BYTE>(data, data + size);
}

// An extended template starts with version 1 and the 0xFFFF signature and has a 26-byte header,
// against 18 bytes for the classic one.
bool isExtended(const std::vector<BYTE>& t) {
    return t.size() >= 26 && t[0] == 1 && t[1] == 0 && t[2] == 0xFF && t[3] == 0xFF;
}

// Offset of the title: after the header, the menu and the class (each 0x0000, 0xFFFF and an
// ordinal, or a terminated string).
size_t titleOffset(const std::vector<BYTE>& t) {
    size_t at = isExtended(t) ? 26 : 18;
    for (int field = 0; field < 2; ++field) {
        // A truncated template yields its size, which gives an empty title.
        if (at + 2 > t.size())
            return t.size();
        WORD first;
        std::memcpy(&first, t.data() + at, 2);
        if (first == 0xFFFF) {
            at += 4;
            continue;
        }
        for (;; at += 2) {
            if (at + 2 > t.size())
                return t.size();
            WORD c;
            std::memcpy(&c, t.data() + at, 2);
            if (c == 0) {
                at += 2;
                break;
            }
        }
    }
    return at;
}

} // namespace

CPropertyPage::CPropertyPage(UINT nIDTemplate) : CDialog(nIDTemplate) {}

CPropertyPage::~CPropertyPage() = default;

CString CPropertyPage::GetTitle() const {
    std::vector<BYTE> t = templateBytes(m_nIDTemplate);
    std::u16string title;
    for (size_t at = titleOffset(t); at + 2 <= t.size(); at += 2) {
        WORD c;
        std::memcpy(&c, t.data() + at, 2);
        if (c == 0)
            break;
        title += char16_t(c);
    }
    return CString(title);
}

bool CPropertyPage::CreatePage(HWND sheet) {
    std::vector<BYTE> t = templateBytes(m_nIDTemplate);
    if (t.empty())
        return false;
    // Whatever the template says, a page is a borderless child that holds its own tab stops.
    size_t styleAt = isExtended(t) ? 12 : 0, exStyleAt = isExtended(t) ? 8 : 4;
    // A classic template holds style at 0 and exStyle at 4; an extended one puts exStyle at 8 and
    // style at 12, after version, signature and help id. Both lie within the bytes templateBytes
    // and isExtended guarantee.
    DWORD style, exStyle;
    std::memcpy(&style, t.data() + styleAt, 4);
    std::memcpy(&exStyle, t.data() + exStyleAt, 4);
    style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME)) |
            WS_CHILD | DS_CONTROL;
    exStyle = (exStyle & ~WS_EX_CAPTIONOKBTN) | WS_EX_CONTROLPARENT;
    std::memcpy(t.data() + styleAt, &style, 4);
    std::memcpy(t.data() + exStyleAt, &exStyle, 4);
    // The dialog manager reads the items DWORD-aligned from the template's start.
    std::vector<DWORD> aligned((t.size() + 3) / 4);
    // Example: a 101-byte template fills 26 DWORDs, the last three bytes zero.
    std::memcpy(aligned.data(), t.data(), t.size());
    HWND page = ::CreateDialogIndirectParamW(AfxGetResourceHandle(),
                                             reinterpret_cast<LPCDLGTEMPLATEW>(aligned.data()),
                                             sheet, DialogProc, reinterpret_cast<LPARAM>(this));
    return bool(page);
}

BOOL CPropertyPage::OnSetActive() {
    // The first activation skips the show because OnInitDialog has just shown the members.
    if (m_bFirstSetActive) {
        m_bFirstSetActive = false;
        return TRUE;
    }
    UpdateData(FALSE);
    return TRUE;
}

// Its result is the take's result, so a failed check reports FALSE.
BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply() {
    // Apply behaves as whatever OnOK does for this page.
    OnOK();
    return TRUE;
}
