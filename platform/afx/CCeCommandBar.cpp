/*
 * Wraps a command bar window: Create makes it for a parent, and LoadToolBar then reads a toolbar
 * resource into buttons and adds the bitmap strip of the same id. LoadToolBar refuses until Create
 * has succeeded.
 */
#include "platform/afx/CCeCommandBar.h"

#include <cstring>
#include <vector>

#include "platform/afx/CWinApp.h"

CCeCommandBar::~CCeCommandBar() = default;

BOOL CCeCommandBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    // A second Create on the same object is refused, as is a missing parent.
    if (!pParentWnd || m_hWnd)
        return FALSE;
    m_hWnd = ::CommandBar_Create(AfxGetInstanceHandle(), pParentWnd->m_hWnd, int(nID));
    if (!m_hWnd)
        return FALSE;
    if (!(dwStyle & WS_VISIBLE))
        ::CommandBar_Show(m_hWnd, FALSE);
    return TRUE;
}

BOOL CCeCommandBar::LoadToolBar(UINT nIDResource) {
    HINSTANCE instance = AfxGetResourceHandle();
    HRSRC info = ::FindResourceW(instance, MAKEINTRESOURCEW(WORD(nIDResource)), RT_TOOLBAR);
    if (!m_hWnd || !info)
        return FALSE;
    auto* data = static_cast<const BYTE*>(::LockResource(::LoadResource(instance, info)));
    DWORD size = ::SizeofResource(instance, info);
    TOOLBAR_RESOURCE_HEADER header{};
    if (!data || size < sizeof header)
        return FALSE;
    std::memcpy(&header, data, sizeof header);
    // The count check keeps every WORD command read below inside the resource.
    if (header.wVersion != 1 || sizeof header + header.wItemCount * 2u > size)
        return FALSE;
    std::vector<TBBUTTON> buttons;
    int images = 0;
    for (WORD i = 0; i < header.wItemCount; ++i) {
        WORD command;
        std::memcpy(&command, data + sizeof header + i * 2, 2);
        TBBUTTON button{};
        if (command == 0) {
            button.fsStyle = TBSTYLE_SEP;
        } else {
            // Only commands take an image, so resource items 100, 0, 101 give image 0, a separator
            // and image 1, and the bitmap is added with 2 images.
            button.iBitmap = images++;
            button.idCommand = command;
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = TBSTYLE_BUTTON;
        }
        buttons.push_back(button);
    }
    if (images > 0 && ::CommandBar_AddBitmap(m_hWnd, instance, int(nIDResource), images,
                                             header.wWidth, header.wHeight) < 0)
        return FALSE;
    return ::CommandBar_AddButtons(m_hWnd, UINT(buttons.size()), buttons.data());
}
