#pragma once

// The "Static" class: text (left, centred, right aligned; several lines at '\n', broken at
// word boundaries unless SS_LEFTNOWORDWRAP), icons and
// bitmaps (kept for drawing), and STN_CLICKED for SS_NOTIFY.

#include <cstdint>
#include <string>
#include <vector>

#include "device/paint/MnemonicText.h"
#include "device/window/Window.h"
#include "platform/window.h"

namespace device {

class PaintContext;

class Static {
public:
    static constexpr const char16_t* kClassName = u"Static";

    class State : public WindowState {
    public:
        std::u16string imageName; // SS_ICON / SS_BITMAP: the resource named by the window text
        WORD imageOrdinal = 0;    // ... or its number (the text was 0xFFFF, number)
        std::uint32_t image = 0;  // STM_SETIMAGE / STM_SETICON: the handle's value

        std::uint64_t appearance(WindowSystem& windows) const override;
    };

    static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // Lines of shown text ("&&" as "&", the mnemonic marked) for drawing.
    static std::vector<MnemonicText> lines(std::u16string_view raw, DWORD style);
    static bool isImage(DWORD style);
    // Draws the text, or for SS_ICON one of the system's icons (the painter's routine).
    static void paint(PaintContext& context);

private:
    static LRESULT onCreate(HWND hwnd, WPARAM wParam, LPARAM lParam);
    static LRESULT onSetImage(HWND hwnd, std::uint32_t image);
    static LRESULT onGetImage(HWND hwnd);
    static LRESULT onTap(HWND hwnd);
};

} // namespace device
