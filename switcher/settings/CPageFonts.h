#pragma once

// The Fonts page: both modes' font heights, scroll-bar metrics, bold flags and font arrays side
// by side, with the SE defaults a button away and the YQ column derived from the SE column by a
// scale factor.

#include "platform/afx/afx.h"

class RegKeyHolder;

class CPageFonts : public CPropertyPage {
public:
    CPageFonts();
    ~CPageFonts() override;

    // Every value but the scale factor, from and to the profile store's Fonts key; Save also
    // copies the font arrays into the system's stylus settings of each DPI.
    void Load(RegKeyHolder& key);
    void Save(RegKeyHolder& key);

    CString m_strFontArrayYQ;
    CString m_strFontArraySE;
    DWORD m_cyHScrlYQ = 0;
    DWORD m_cyHScrlSE = 0;
    DWORD m_nMenuFontYQ = 0;
    DWORD m_nMenuFontSE = 0;
    DWORD m_nMinThumbYQ = 0;
    DWORD m_nMinThumbSE = 0;
    double m_dScale = 1.5; // never stored: every opening starts again from 1.5
    DWORD m_nSystemFontYQ = 0;
    DWORD m_nSystemFontSE = 0;
    DWORD m_cxVScrlYQ = 0;
    DWORD m_cxVScrlSE = 0;
    int m_nBarBoldSE = 0;
    int m_nBarBoldYQ = 0;
    int m_nSysBoldYQ = 0;
    int m_nSysBoldSE = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnDefaultDadev();
    void OnYqFromSe();
    void OnDeltaPosScale(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()
};
