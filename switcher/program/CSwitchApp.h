#pragma once

// YqVGA.exe's application object: runs the main dialog and ends when it closes.

#include "platform/afx/afx.h"

class CSwitchApp : public CWinApp {
public:
    CSwitchApp() = default;

    BOOL InitInstance() override;
};
