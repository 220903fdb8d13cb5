#pragma once

// A command bar along the top of a window, its buttons loaded from a toolbar resource and the
// bitmap of the same id. A button's command reaches the bar's parent as WM_COMMAND.

#include "platform/afx/CWnd.h"
#include "platform/commctrl.h"

class CCeCommandBar : public CWnd {
public:
    CCeCommandBar() = default;
    ~CCeCommandBar() override;

    // Flat buttons, the standard toolbar id; false when the bar cannot be made.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                UINT nID = AFX_IDW_TOOLBAR);
    // The toolbar resource's commands as buttons (0 a separator), their images from the bitmap
    // resource of the same id; false for a missing or damaged resource.
    BOOL LoadToolBar(UINT nIDResource);
    BOOL Show(BOOL bShow = TRUE) { return ::CommandBar_Show(m_hWnd, bShow); }
    int Height() const { return ::CommandBar_Height(m_hWnd); }
};
