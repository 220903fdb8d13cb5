#pragma once

// The Files page: the files that a mode switch swaps.

#include "switcher/settings/CListPage.h"

class CPageFiles : public CListPage {
public:
    CPageFiles();
    ~CPageFiles() override;

protected:
    void OnSelChangeFiles() { OnListSelChange(); }

    DECLARE_MESSAGE_MAP()
};
