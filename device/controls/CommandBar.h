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

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/controls/BarButtons.h"
#include "platform/commctrl.h"

namespace device {

class DibImage;
class PaintContext;
class WindowSystem;

class CommandBar {
public:
    static constexpr const char16_t* kClassName = u"CommandBar";
    static constexpr const char16_t* kToolbarClassName = u"ToolbarWindow32";
    // At 96 DPI; scaled with the logical DPI.
    static constexpr int kHeight96 = 26;
    static constexpr int kButtonFrame = 7; // program pixels around an image
    static constexpr int kDefaultImageWidth = 16;
    static constexpr int kDefaultImageHeight = 15;

    // The images one CommandBar_AddBitmap added: a strip of equally wide images side by side.
    struct ImageStrip {
        int first = 0;
        int count = 0;
        std::shared_ptr<const DibImage> bitmap; // null: the images are not drawn
    };

    class State : public BarState {
    public:
        std::uint64_t appearance(WindowSystem& windows) const override;
        // The labels of the buttons, separators left out.
        std::optional<std::vector<std::u16string>> items() const override;
        // Lays the buttons out left to right and sizes the bar (lock held).
        void layout(WindowSystem& windows, HWND bar);

        std::vector<std::u16string> strings; // TB_ADDSTRING, by index
        HINSTANCE instance;                  // the module whose string table names the commands
        int imageCount = 0;
        std::vector<ImageStrip> strips;
        int imageWidth = kDefaultImageWidth; // program pixels
        int imageHeight = kDefaultImageHeight;
        int barHeight = 0; // panel pixels
    };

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

private:
    static LRESULT onNcCreate(HWND hwnd, WPARAM wParam, LPARAM lParam);
    static LRESULT onCreate(HWND hwnd, const CREATESTRUCTW& cs);
    static LRESULT onLButtonUp(HWND hwnd, LPARAM lParam);
    static LRESULT onInsertButtons(HWND hwnd, std::optional<std::size_t> at,
                                   const TBBUTTON* buttons, UINT count);
    static LRESULT onAddBitmap(HWND hwnd, WPARAM count, const TBADDBITMAP* bitmap);
    static LRESULT onAddStrings(HWND hwnd, WPARAM resource, const char16_t* strings);
    static LRESULT onDeleteButton(HWND hwnd, WPARAM index);
    static LRESULT onCommandToIndex(HWND hwnd, WPARAM command);
    static LRESULT onGetItemRect(HWND hwnd, WPARAM index, RECT* out);
    // TB_ENABLEBUTTON and friends: set or clear one state bit of the button with a command.
    static LRESULT onSetStateBit(HWND hwnd, WPARAM command, BYTE bit, bool on);
    static LRESULT onGetStateBit(HWND hwnd, WPARAM command, BYTE bit);
    static LRESULT onGetState(HWND hwnd, WPARAM command);
    static LRESULT onSetState(HWND hwnd, WPARAM command, BYTE state);
    static LRESULT onSetBitmapSize(HWND hwnd, LPARAM size);
    // The bar keeps its width; its height follows the buttons (on the bar's thread, unlocked).
    static void fitHeight(HWND hwnd);
    // Gives each new button its label (see above); on the bar's thread without the lock, since
    // the string table is the calling process's.
    static void labelButtons(HWND hwnd, std::vector<BarButton>& added);
};

} // namespace device
