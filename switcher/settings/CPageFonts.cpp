/*
 * Moves the Fonts page's values between its controls, its member fields and the registry. Load and
 * Save go through a RegKeyHolder that the caller passes in, and they read and write one named
 * value per setting and mode under kFontsKey. DoDataExchange copies the same fields to and from
 * the dialog's controls. The three handlers each take what the user typed, change the members, and
 * then show the members again. The first fills the SE defaults, the second scales the SE column
 * into the YQ column, and the third steps the scale factor from the spin control.
 */
#include "switcher/settings/CPageFonts.h"

#include "platform/commctrl.h"
#include "switcher/app/FontScale.h"
#include "switcher/app/ListText.h"
#include "switcher/app/ProfileStore.h"
#include "switcher/app/RegKeyHolder.h"
#include "switcher/res/resource.h"

namespace {

// Only Save uses these keys: it copies the SE font array into the 192 DPI stylus key and the YQ
// font array into the 96 DPI one, both under the value name kFontArray.
constexpr WCHAR kStylus192Key[] = u"\\ControlPanel\\Stylus\\192DPI";
constexpr WCHAR kStylus96Key[] = u"\\ControlPanel\\Stylus\\96DPI";
constexpr WCHAR kFontArray[] = u"FontArray";

// A value keeps what it held when it cannot be read.
template <class T> void ReadInto(const RegKeyHolder& key, LPCWSTR name, T& value) {
    DWORD stored = 0;
    // T(stored) turns the stored DWORD into the field's own type: a plain copy for the DWORD
    // fields, and a conversion to int for the bold check-box states.
    if (key.ReadDword(name, stored) == ERROR_SUCCESS)
        value = T(stored);
}

// Read whole, however long, as list texts are: a font array cut short here would be saved cut
// short. One that cannot be read is the empty text the page starts with.
void ReadTextInto(const RegKeyHolder& key, LPCWSTR name, CString& text) {
    text = CString(ReadListText(key, name));
}

} // namespace

// The buttons and the spin control's UDN_DELTAPOS notification are routed to this page's handlers;
// anything not listed here falls through to CPropertyPage.
BEGIN_MESSAGE_MAP(CPageFonts, CPropertyPage)
ON_BN_CLICKED(IDC_DEFAULT_SE, OnDefaultDadev)
ON_BN_CLICKED(IDC_YQ_FROM_SE, OnYqFromSe)
ON_NOTIFY(UDN_DELTAPOS, IDC_SCALE_SPIN, OnDeltaPosScale)
END_MESSAGE_MAP()

CPageFonts::CPageFonts() : CPropertyPage(IDD_PAGE_FONTS) {}

CPageFonts::~CPageFonts() = default;

// The order decides what a failed check leaves untaken: everything before the failing entry
// has been taken over, the rest has not.
void CPageFonts::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FONTARRAY_YQ, m_strFontArrayYQ);
    DDX_Text(pDX, IDC_FONTARRAY_SE, m_strFontArraySE);
    DDX_Text(pDX, IDC_HSCROLL_YQ, m_cyHScrlYQ);
    DDX_Text(pDX, IDC_HSCROLL_SE, m_cyHScrlSE);
    DDX_Text(pDX, IDC_MENUFONT_YQ, m_nMenuFontYQ);
    DDX_Text(pDX, IDC_MENUFONT_SE, m_nMenuFontSE);
    DDX_Text(pDX, IDC_MINTHUMB_YQ, m_nMinThumbYQ);
    DDX_Text(pDX, IDC_MINTHUMB_SE, m_nMinThumbSE);
    DDX_Text(pDX, IDC_SCALE, m_dScale);
    // It comes straight after the exchange of m_dScale so that it checks the value just taken.
    // MFC's DDV functions check only when saving, so showing an out-of-range factor is never
    // refused.
    DDV_MinMaxDouble(pDX, m_dScale, kScaleMin, kScaleMax);
    DDX_Text(pDX, IDC_SYSFONT_YQ, m_nSystemFontYQ);
    DDX_Text(pDX, IDC_SYSFONT_SE, m_nSystemFontSE);
    DDX_Text(pDX, IDC_VSCROLL_YQ, m_cxVScrlYQ);
    DDX_Text(pDX, IDC_VSCROLL_SE, m_cxVScrlSE);
    // DDX_Check moves a check box's state as an int: 0 unchecked, 1 checked.
    DDX_Check(pDX, IDC_BARBOLD_SE, m_nBarBoldSE);
    DDX_Check(pDX, IDC_BARBOLD_YQ, m_nBarBoldYQ);
    DDX_Check(pDX, IDC_SYSBOLD_YQ, m_nSysBoldYQ);
    DDX_Check(pDX, IDC_SYSBOLD_SE, m_nSysBoldSE);
}

void CPageFonts::Load(RegKeyHolder& key) {
    // The holder may still have a key open from an earlier caller; closing it first makes Open
    // start from nothing.
    key.Close();
    // Open, not Create: with no Fonts key yet, nothing is made and every field keeps the value it
    // had before, such as 0 or an empty font array.
    if (key.Open(HKEY_LOCAL_MACHINE, kFontsKey) == ERROR_SUCCESS) {
        // Font arrays go through ReadTextInto so that a long array comes back whole. The numbers
        // below go through ReadInto, so each missing value leaves only its own field untouched.
        ReadTextInto(key, ProfileName(kProfileFontArray, Mode::SE).c_str(), m_strFontArraySE);
        ReadTextInto(key, ProfileName(kProfileFontArray, Mode::YQ).c_str(), m_strFontArrayYQ);
        ReadInto(key, ProfileName(kProfileSystemFont, Mode::SE).c_str(), m_nSystemFontSE);
        ReadInto(key, ProfileName(kProfileSystemFont, Mode::YQ).c_str(), m_nSystemFontYQ);
        ReadInto(key, ProfileName(kProfileMenuFont, Mode::SE).c_str(), m_nMenuFontSE);
        ReadInto(key, ProfileName(kProfileMenuFont, Mode::YQ).c_str(), m_nMenuFontYQ);
        ReadInto(key, ProfileName(kProfileHScrollHeight, Mode::SE).c_str(), m_cyHScrlSE);
        ReadInto(key, ProfileName(kProfileHScrollHeight, Mode::YQ).c_str(), m_cyHScrlYQ);
        ReadInto(key, ProfileName(kProfileVScrollWidth, Mode::SE).c_str(), m_cxVScrlSE);
        ReadInto(key, ProfileName(kProfileVScrollWidth, Mode::YQ).c_str(), m_cxVScrlYQ);
        ReadInto(key, ProfileName(kProfileMinThumb, Mode::SE).c_str(), m_nMinThumbSE);
        ReadInto(key, ProfileName(kProfileMinThumb, Mode::YQ).c_str(), m_nMinThumbYQ);
        ReadInto(key, ProfileName(kProfileBarBold, Mode::YQ).c_str(), m_nBarBoldYQ);
        ReadInto(key, ProfileName(kProfileBarBold, Mode::SE).c_str(), m_nBarBoldSE);
        ReadInto(key, ProfileName(kProfileSysBold, Mode::YQ).c_str(), m_nSysBoldYQ);
        ReadInto(key, ProfileName(kProfileSysBold, Mode::SE).c_str(), m_nSysBoldSE);
    }
    // The key is closed on both paths so the holder is left free for the next page.
    key.Close();
}

void CPageFonts::Save(RegKeyHolder& key) {
    key.Close();
    // Create opens the key or makes it, so a first Save on a fresh store still writes every value.
    if (key.Create(HKEY_LOCAL_MACHINE, kFontsKey) == ERROR_SUCCESS) {
        key.WriteString(ProfileName(kProfileFontArray, Mode::SE).c_str(), m_strFontArraySE);
        key.WriteString(ProfileName(kProfileFontArray, Mode::YQ).c_str(), m_strFontArrayYQ);
        key.WriteDword(ProfileName(kProfileSystemFont, Mode::SE).c_str(), m_nSystemFontSE);
        key.WriteDword(ProfileName(kProfileSystemFont, Mode::YQ).c_str(), m_nSystemFontYQ);
        key.WriteDword(ProfileName(kProfileMenuFont, Mode::SE).c_str(), m_nMenuFontSE);
        key.WriteDword(ProfileName(kProfileMenuFont, Mode::YQ).c_str(), m_nMenuFontYQ);
        key.WriteDword(ProfileName(kProfileHScrollHeight, Mode::SE).c_str(), m_cyHScrlSE);
        key.WriteDword(ProfileName(kProfileHScrollHeight, Mode::YQ).c_str(), m_cyHScrlYQ);
        key.WriteDword(ProfileName(kProfileVScrollWidth, Mode::SE).c_str(), m_cxVScrlSE);
        key.WriteDword(ProfileName(kProfileVScrollWidth, Mode::YQ).c_str(), m_cxVScrlYQ);
        key.WriteDword(ProfileName(kProfileMinThumb, Mode::SE).c_str(), m_nMinThumbSE);
        key.WriteDword(ProfileName(kProfileMinThumb, Mode::YQ).c_str(), m_nMinThumbYQ);
        // The check states are ints; DWORD(1) stores a checked box as 1 and an unchecked one as 0,
        // which ReadInto turns back into the same int.
        key.WriteDword(ProfileName(kProfileBarBold, Mode::YQ).c_str(), DWORD(m_nBarBoldYQ));
        key.WriteDword(ProfileName(kProfileBarBold, Mode::SE).c_str(), DWORD(m_nBarBoldSE));
        key.WriteDword(ProfileName(kProfileSysBold, Mode::YQ).c_str(), DWORD(m_nSysBoldYQ));
        key.WriteDword(ProfileName(kProfileSysBold, Mode::SE).c_str(), DWORD(m_nSysBoldSE));
    }
    key.Close();
    // Each stylus key is created and written on its own, so the font arrays reach the stylus
    // settings even when the Fonts key above could not be created.
    if (key.Create(HKEY_LOCAL_MACHINE, kStylus192Key) == ERROR_SUCCESS)
        key.WriteString(kFontArray, m_strFontArraySE);
    key.Close();
    if (key.Create(HKEY_LOCAL_MACHINE, kStylus96Key) == ERROR_SUCCESS)
        key.WriteString(kFontArray, m_strFontArrayYQ);
    key.Close();
}

// Whatever was typed since the last take is dropped: the page's values are shown over it.
void CPageFonts::OnDefaultDadev() {
    // Only the SE column and the SE font array are set; the YQ column and the bold flags keep
    // their values until OnYqFromSe derives the YQ column.
    m_strFontArraySE = u"500,600,650,800,1000";
    m_nMenuFontSE = 800;
    m_nSystemFontSE = 900;
    m_cyHScrlSE = 13;
    m_cxVScrlSE = 13;
    m_nMinThumbSE = 13;
    // UpdateData(FALSE) pushes every member to its control, so the defaults replace the SE fields
    // on screen.
    UpdateData(FALSE);
}

// A failed check has told the user; the derivation goes on from whatever was taken over.
void CPageFonts::OnYqFromSe() {
    // It takes the SE column and m_dScale from the controls first, so the YQ column is scaled from
    // what is on screen and not from the last Load.
    UpdateData(TRUE);
    // Each YQ metric comes from its SE counterpart and the factor. The bold flags are not scaled
    // and are left as they are.
    m_nSystemFontYQ = ScaleMetric(m_nSystemFontSE, m_dScale);
    m_nMenuFontYQ = ScaleMetric(m_nMenuFontSE, m_dScale);
    m_cxVScrlYQ = ScaleMetric(m_cxVScrlSE, m_dScale);
    m_cyHScrlYQ = ScaleMetric(m_cyHScrlSE, m_dScale);
    m_nMinThumbYQ = ScaleMetric(m_nMinThumbSE, m_dScale);
    // The font array is scaled as a whole text by ScaleFontArray and stored back as a CString.
    m_strFontArrayYQ = CString(ScaleFontArray(m_strFontArraySE.str(), m_dScale));
    // The derived column is shown at once; nothing reaches the registry before Save.
    UpdateData(FALSE);
}

// The control's own position is never used; the factor steps from the text shown in its edit.
void CPageFonts::OnDeltaPosScale(NMHDR* pNMHDR, LRESULT* pResult) {
    // For UDN_DELTAPOS the NMHDR is the head of an NMUPDOWN, whose iDelta gives the step's sign
    // and size.
    auto* pNMUpDown = reinterpret_cast<NMUPDOWN*>(pNMHDR);
    UpdateData(TRUE);
    // StepScale works from the factor just taken from the edit box, so a value typed by hand is
    // the base of the step.
    m_dScale = StepScale(m_dScale, pNMUpDown->iDelta);
    // The stepped factor is written back to the edit box. Because *pResult is 0, the spin control
    // is also free to change its own position, which nothing here reads.
    UpdateData(FALSE);
    *pResult = 0;
}
