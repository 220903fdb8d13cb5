#pragma once

// Messages the window system sends itself between threads; they never reach a program.

#include "platform/window.h"

namespace device {

// Activates (wParam 1) or deactivates (0) a top-level window on its owner thread; lParam: the
// window on the other side of the change.
inline constexpr UINT kWmActivateInternal = 0xFFF1;

} // namespace device

namespace device {

// Gives the window the focus on its owner thread and selects its text (EM_SETSEL 0, -1).
inline constexpr UINT kWmFocusInternal = 0xFFF2;

} // namespace device

namespace device {

// Posted to the shell's listener (WindowSystem::ShellPresentation::listener) when the
// foreground window, its SHFullScreen request or the requested notification bubble changed.
inline constexpr UINT kWmShellPresentation = 0xFFF3;

} // namespace device

namespace device {

// Sent to a list box by the system's own programs (the Control Panel): show at the left of each
// entry the icon its item data names, wParam pixels (the owner's coordinates) square; the
// entries grow to hold it. 0 turns icons off.
inline constexpr UINT kLbSetIconSize = 0xFFF4;

} // namespace device
