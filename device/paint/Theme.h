#pragma once

// The colours of the platform's look, 0xRRGGBB. Sizes are given at 96 DPI and multiplied by
// PaintContext::scale().

#include <cstdint>

namespace device {

using Color = std::uint32_t;

struct Theme {
    static constexpr Color kDesktop = 0x000000; // where no window is: the frame as it boots
    static constexpr Color kWindow = 0xFFFFFF;  // dialogs, edits, lists
    static constexpr Color kText = 0x000000;
    static constexpr Color kGrayText = 0x808080; // disabled controls
    static constexpr Color kFace = 0xD6D3CE;     // push buttons, arrows, bars
    static constexpr Color kFacePressed = 0xA8A5A0;
    static constexpr Color kShadow = 0x808080;
    static constexpr Color kLight = 0xFFFFFF;
    static constexpr Color kFrame = 0x000000;
    static constexpr Color kCaption = 0x215DC6; // title bar
    static constexpr Color kCaptionText = 0xFFFFFF;
    static constexpr Color kHighlight = 0x316AC5; // selected entries and text
    static constexpr Color kHighlightText = 0xFFFFFF;
    static constexpr Color kScrollTrack = 0xEEEEEE;
    static constexpr Color kWarningYellow = 0xFFD800; // the warning sign of message boxes

    // At 96 DPI.
    static constexpr int kFontSize96 = 10;   // the 8-point dialog font: 13-pixel lines
    static constexpr int kLineHeight96 = 13; // one line of that font
    static constexpr int kCheckBox96 = 11;   // the box of a check box or radio button
    static constexpr int kScrollBar96 = 13;  // a list's scroll bar
};

} // namespace device
