#include "switcher/settings/CPageFonts.h"

#include "platform/commctrl.h"
#include "switcher/app/ListText.h"
#include "switcher/app/ProfileStore.h"
#include "switcher/app/RegKeyHolder.h"
#include "switcher/res/resource.h"
#include "switcher/settings/FontScale.h"

namespace {

constexpr WCHAR kStylus192Key[] = u"\\ControlPanel\\Stylus\\192DPI";
constexpr WCHAR kStylus96Key[] = u"\\ControlPanel\\Stylus\\96DPI";
constexpr WCHAR kFontArray[] = u"FontArray";

// A value keeps what it held when it cannot be read.
template <class T> void ReadInto(const RegKeyHolder& key, LPCWSTR name, T& value) {
    DWORD stored = 0;
    if (key.ReadDword(name, stored) == ERROR_SUCCESS)
        value = T(stored);
}

// Read whole, however long, as list texts are: a font array cut short here would be saved cut
// short. One that cannot be read is the empty text the page starts with.
void ReadTextInto(const RegKeyHolder& key, LPCWSTR name, CString& text) {
    text = CString(ReadListText(key, name));
}

} // namespace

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
    DDV_MinMaxDouble(pDX, m_dScale, kScaleMin, kScaleMax);
    DDX_Text(pDX, IDC_SYSFONT_YQ, m_nSystemFontYQ);
    DDX_Text(pDX, IDC_SYSFONT_SE, m_nSystemFontSE);
    DDX_Text(pDX, IDC_VSCROLL_YQ, m_cxVScrlYQ);
    DDX_Text(pDX, IDC_VSCROLL_SE, m_cxVScrlSE);
    DDX_Check(pDX, IDC_BARBOLD_SE, m_nBarBoldSE);
    DDX_Check(pDX, IDC_BARBOLD_YQ, m_nBarBoldYQ);
    DDX_Check(pDX, IDC_SYSBOLD_YQ, m_nSysBoldYQ);
    DDX_Check(pDX, IDC_SYSBOLD_SE, m_nSysBoldSE);
}

void CPageFonts::Load(RegKeyHolder& key) {
    key.Close();
    if (key.Open(HKEY_LOCAL_MACHINE, kFontsKey) == ERROR_SUCCESS) {
        ReadTextInto(key, u"FontArraySE", m_strFontArraySE);
        ReadTextInto(key, u"FontArrayYQ", m_strFontArrayYQ);
        ReadInto(key, u"SystemFontSE", m_nSystemFontSE);
        ReadInto(key, u"SystemFontYQ", m_nSystemFontYQ);
        ReadInto(key, u"MenuFontSE", m_nMenuFontSE);
        ReadInto(key, u"MenuFontYQ", m_nMenuFontYQ);
        ReadInto(key, u"cyHScrlSE", m_cyHScrlSE);
        ReadInto(key, u"cyHScrlYQ", m_cyHScrlYQ);
        ReadInto(key, u"cxVScrlSE", m_cxVScrlSE);
        ReadInto(key, u"cxVScrlYQ", m_cxVScrlYQ);
        ReadInto(key, u"MinThumbSE", m_nMinThumbSE);
        ReadInto(key, u"MinThumbYQ", m_nMinThumbYQ);
        ReadInto(key, u"BarBoldYQ", m_nBarBoldYQ);
        ReadInto(key, u"BarBoldSE", m_nBarBoldSE);
        ReadInto(key, u"SysBoldYQ", m_nSysBoldYQ);
        ReadInto(key, u"SysBoldSE", m_nSysBoldSE);
    }
    key.Close();
}

void CPageFonts::Save(RegKeyHolder& key) {
    key.Close();
    if (key.Create(HKEY_LOCAL_MACHINE, kFontsKey) == ERROR_SUCCESS) {
        key.WriteString(u"FontArraySE", m_strFontArraySE);
        key.WriteString(u"FontArrayYQ", m_strFontArrayYQ);
        key.WriteDword(u"SystemFontSE", m_nSystemFontSE);
        key.WriteDword(u"SystemFontYQ", m_nSystemFontYQ);
        key.WriteDword(u"MenuFontSE", m_nMenuFontSE);
        key.WriteDword(u"MenuFontYQ", m_nMenuFontYQ);
        key.WriteDword(u"cyHScrlSE", m_cyHScrlSE);
        key.WriteDword(u"cyHScrlYQ", m_cyHScrlYQ);
        key.WriteDword(u"cxVScrlSE", m_cxVScrlSE);
        key.WriteDword(u"cxVScrlYQ", m_cxVScrlYQ);
        key.WriteDword(u"MinThumbSE", m_nMinThumbSE);
        key.WriteDword(u"MinThumbYQ", m_nMinThumbYQ);
        key.WriteDword(u"BarBoldYQ", DWORD(m_nBarBoldYQ));
        key.WriteDword(u"BarBoldSE", DWORD(m_nBarBoldSE));
        key.WriteDword(u"SysBoldYQ", DWORD(m_nSysBoldYQ));
        key.WriteDword(u"SysBoldSE", DWORD(m_nSysBoldSE));
    }
    key.Close();
    if (key.Create(HKEY_LOCAL_MACHINE, kStylus192Key) == ERROR_SUCCESS)
        key.WriteString(kFontArray, m_strFontArraySE);
    key.Close();
    if (key.Create(HKEY_LOCAL_MACHINE, kStylus96Key) == ERROR_SUCCESS)
        key.WriteString(kFontArray, m_strFontArrayYQ);
    key.Close();
}

// Whatever was typed since the last take is dropped: the page's values are shown over it.
void CPageFonts::OnDefaultDadev() {
    m_strFontArraySE = u"500,600,650,800,1000";
    m_nMenuFontSE = 800;
    m_nSystemFontSE = 900;
    m_cyHScrlSE = 13;
    m_cxVScrlSE = 13;
    m_nMinThumbSE = 13;
    UpdateData(FALSE);
}

// A failed check has told the user; the derivation goes on from whatever was taken over.
void CPageFonts::OnYqFromSe() {
    UpdateData(TRUE);
    m_nSystemFontYQ = ScaleMetric(m_nSystemFontSE, m_dScale);
    m_nMenuFontYQ = ScaleMetric(m_nMenuFontSE, m_dScale);
    m_cxVScrlYQ = ScaleMetric(m_cxVScrlSE, m_dScale);
    m_cyHScrlYQ = ScaleMetric(m_cyHScrlSE, m_dScale);
    m_nMinThumbYQ = ScaleMetric(m_nMinThumbSE, m_dScale);
    m_strFontArrayYQ = CString(ScaleFontArray(m_strFontArraySE.str(), m_dScale));
    UpdateData(FALSE);
}

// The control's own position is never used; the factor steps from the text shown in its edit.
void CPageFonts::OnDeltaPosScale(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* pNMUpDown = reinterpret_cast<NMUPDOWN*>(pNMHDR);
    UpdateData(TRUE);
    m_dScale = StepScale(m_dScale, pNMUpDown->iDelta);
    UpdateData(FALSE);
    *pResult = 0;
}
