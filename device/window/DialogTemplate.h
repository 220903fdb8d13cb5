#pragma once

// A dialog template, read from the binary form the resource compiler writes (DLGTEMPLATE or the
// extended DLGTEMPLATEEX, which DIALOGEX statements produce).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace device {

struct DialogItemTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units
    UINT id = 0;
    std::u16string className; // the predefined classes' atoms already turned into names
    std::u16string title;     // text, or 0xFFFF and an ordinal (an icon of a static)
    std::vector<std::uint8_t> creationData;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0; // dialog units; cx and cy give the client area
    std::u16string menu;
    std::u16string className; // empty: the dialog class
    std::u16string title;
    WORD pointSize = 0;
    std::u16string faceName;
    std::vector<DialogItemTemplate> items;

    // Reads a template of at most size bytes (SIZE_MAX when the caller does not know it);
    // nullopt when it is malformed or runs past the end.
    static std::optional<DialogTemplate> parse(const void* data, std::size_t size);
};

// The name of a predefined control class given by its atom (0x80 Button ... 0x85 ComboBox).
std::u16string predefinedClassName(WORD atom);

} // namespace device
