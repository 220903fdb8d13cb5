#pragma once

// The Registry page: the registry branches that a mode switch swaps.

#include "switcher/settings/CListPage.h"

class CPageRegistry : public CListPage {
public:
    CPageRegistry();
    ~CPageRegistry() override;

protected:
    void OnSelChangeBranches() { OnListSelChange(); }

    DECLARE_MESSAGE_MAP()
};
