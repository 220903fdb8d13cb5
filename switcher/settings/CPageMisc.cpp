/*
 * Loads and saves the Misc page's three values: the QVGA theme check box, and each mode's rotation
 * as a selection index. DoDataExchange moves them to and from the controls. Load and Save move
 * them to and from kMiscKey in the registry, through a RegKeyHolder that the caller passes in.
 */
#include "switcher/settings/CPageMisc.h"

#include "switcher/app/ProfileStore.h"
#include "switcher/app/RegKeyHolder.h"
#include "switcher/res/resource.h"

namespace {

// The DWORD is read and then cast to int. A value that is missing or unreadable leaves the field
// as it was, for example the -1 "none" index.
void ReadInto(const RegKeyHolder& key, LPCWSTR name, int& value) {
    DWORD stored = 0;
    if (key.ReadDword(name, stored) == ERROR_SUCCESS)
        value = int(stored);
}

} // namespace

CPageMisc::CPageMisc() : CPropertyPage(IDD_PAGE_MISC) {}

CPageMisc::~CPageMisc() = default;

void CPageMisc::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_QVGA_THEME, m_nQVGATheme);
    // DDX_CBIndex moves the combo box's selected index, -1 when nothing is selected.
    DDX_CBIndex(pDX, IDC_ROTATION_YQ, m_nRotationYQ);
    DDX_CBIndex(pDX, IDC_ROTATION_SE, m_nRotationSE);
}

void CPageMisc::Load(RegKeyHolder& key) {
    key.Close();
    if (key.Open(HKEY_LOCAL_MACHINE, kMiscKey) == ERROR_SUCCESS) {
        ReadInto(key, ProfileName(kProfileRotation, Mode::YQ).c_str(), m_nRotationYQ);
        ReadInto(key, ProfileName(kProfileRotation, Mode::SE).c_str(), m_nRotationSE);
        // The QVGA theme flag is stored under its own name, with no per-mode ProfileName.
        ReadInto(key, kQvgaTheme, m_nQVGATheme);
    }
    key.Close();
}

void CPageMisc::Save(RegKeyHolder& key) {
    key.Close();
    if (key.Create(HKEY_LOCAL_MACHINE, kMiscKey) == ERROR_SUCCESS) {
        // The -1 "none" index is stored as DWORD 0xFFFFFFFF, and int(0xFFFFFFFF) gives -1 again on
        // Load.
        key.WriteDword(ProfileName(kProfileRotation, Mode::YQ).c_str(), DWORD(m_nRotationYQ));
        key.WriteDword(ProfileName(kProfileRotation, Mode::SE).c_str(), DWORD(m_nRotationSE));
        key.WriteDword(kQvgaTheme, DWORD(m_nQVGATheme));
    }
    key.Close();
}
