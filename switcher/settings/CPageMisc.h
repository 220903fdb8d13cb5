#pragma once

// The Misc page: whether the theme is made for QVGA, and the screen rotation of each mode.

#include "platform/afx/afx.h"

class RegKeyHolder;

class CPageMisc : public CPropertyPage {
public:
    CPageMisc();
    ~CPageMisc() override;

    void Load(RegKeyHolder& key);
    void Save(RegKeyHolder& key);

    int m_nQVGATheme = 0;
    // Positions in the rotation lists, -1 for none; stored as the same 32 bits.
    int m_nRotationYQ = -1;
    int m_nRotationSE = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
