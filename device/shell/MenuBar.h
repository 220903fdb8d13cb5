#pragma once

// The shell's menu bar (class "menu_worker"): a top-level strip along the bottom of the panel,
// MenuBarHeight high, owned by the window it serves and made by SHCreateMenuBar from a
// menu-bar record. A tap on an enabled button sends WM_COMMAND with its command to the owner.
// The bar never keeps the activation: a tap hands the foreground back to its owner, and taps
// are ignored while the owner is disabled (a modal dialog of its own is up). Buttons with a
// sub-menu send their command like any other (this device has no pop-up menus).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/controls/BarButtons.h"
#include "device/window/WindowSystem.h"
#include "platform/shell.h"

namespace device {

class PaintContext;

class MenuBar {
public:
    static constexpr const char16_t* kClassName = WindowSystem::kMenuBarClass;

    struct Button {
        int image = 0;
        int command = 0;
        BYTE state = 0;
        BYTE style = 0;
        WORD stringId = 0;    // the label's string-table entry
        std::u16string label; // loaded from stringId
        WORD subMenu = NOMENU;
    };

    class State : public BarState {
    public:
        std::uint64_t appearance(WindowSystem& windows) const override;
        // Every button's label, separators' (empty) ones too.
        std::optional<std::vector<std::u16string>> items() const override;
        std::optional<RECT> itemRect(std::size_t index) const override;
        // Lays the buttons out left to right over the bar's height (lock held).
        void layout(WindowSystem& windows, HWND bar);

        WORD menuId = 0; // the record's menu resource
        DWORD flags = 0; // SHCMBF_*
    };

    // Registers the class, its paint routine and what automation asks of it.
    static void registerClass(WindowSystem& windows);
    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The painter's routine for the class.
    static void paint(PaintContext& context);

    // Reads a menu-bar record: WORD menu id, WORD button count, then seven WORDs a button
    // (image, command, state, style, label string id, 0, sub-menu index); labels are not loaded.
    // Nothing when the record is shorter than its count says.
    static std::optional<std::vector<Button>> parseRecord(const std::uint8_t* data,
                                                          std::size_t size, WORD& menuId);
    // SHCreateMenuBar on the calling thread: 0 on success, else a Win32 error code.
    static DWORD create(SHMENUBARINFO& info);
    // The menu bar (a window of the bar's class) that serves owner, or null (any thread).
    static HWND find(WindowSystem& windows, HWND owner);
    // For automation: the panel point at the centre of the button with this command.
    static std::optional<POINT> buttonPoint(WindowSystem& windows, HWND bar, int command);
    // The same for the first button labelled label (ignoring case and '&' markers).
    static std::optional<POINT> labelPoint(WindowSystem& windows, HWND bar,
                                           std::u16string_view label);

private:
    static LRESULT onNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam);
    static LRESULT onSize(HWND hwnd);
    static LRESULT onLButtonDown(HWND hwnd, LPARAM lParam);
    static LRESULT onLButtonUp(HWND hwnd, LPARAM lParam);
    // The window the bar gives the foreground back to: its owner, or the topmost enabled window
    // that the owner owns (its modal dialog) while the owner is disabled.
    static HWND foregroundAfterTap(HWND bar, HWND owner);
};

} // namespace device
