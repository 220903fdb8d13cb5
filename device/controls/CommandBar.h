#pragma once

// The command bar (class "CommandBar", also registered as ToolbarWindow32): a row of image
// buttons along the top of its parent's client area. A tap on an enabled button (down and up on
// the same button) sends WM_COMMAND with the button's command, BN_CLICKED and the bar to the
// parent. Buttons are laid out left to right, each as large as one image plus a frame;
// separators take a fixed gap.
//
// A button's label, which automation matches, is its string (TBBUTTON::iString: a pointer or
// an index into TB_ADDSTRING's list), else the string-table entry of its command in the module
// that made the bar; "prompt\ntip" entries count as both parts.

#include <optional>
#include <string_view>

#include "platform/window.h"

namespace device {

class PaintContext;
class WindowSystem;

class CommandBar {
public:
    static constexpr const char16_t* kClassName = u"CommandBar";
    static constexpr const char16_t* kToolbarClassName = u"ToolbarWindow32";
    // At 96 DPI; scaled with the logical DPI.
    static constexpr int kHeight96 = 26;
    static constexpr int kSeparator96 = 6;
    static constexpr int kButtonFrame = 7; // program pixels around an image
    static constexpr int kDefaultImageWidth = 16;
    static constexpr int kDefaultImageHeight = 15;

    static void registerClass(WindowSystem& windows);
    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The painter's routine for the class.
    static void paint(PaintContext& context);
    static bool isCommandBar(HWND hwnd);
    // Adds images of a bitmap resource (CommandBar_AddBitmap); the first index or -1.
    static int addBitmap(HWND hwnd, HINSTANCE instance, int bitmapId, int count, int width,
                         int height);

    // For automation (any thread): the first visible command bar below window, or null.
    static HWND find(WindowSystem& windows, HWND window);
    // The panel point at the centre of the visible button with this command, or nothing.
    static std::optional<POINT> buttonPoint(WindowSystem& windows, HWND bar, int command);
    // The command of the first button labelled label (ignoring case and '&'), or nothing.
    static std::optional<int> commandByLabel(WindowSystem& windows, HWND bar,
                                             std::u16string_view label);
    // The script's "cancel": the button labelled "Cancel" of the window's command bar, else its
    // button with command IDCANCEL. Nothing when the window has neither.
    static std::optional<POINT> cancelPoint(WindowSystem& windows, HWND window);
    // The same on a given bar.
    static std::optional<POINT> cancelButtonPoint(WindowSystem& windows, HWND bar);
};

} // namespace device
