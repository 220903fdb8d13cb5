#pragma once

// Which routine draws the windows of a system class: class name (ignoring case) -> routine.
// One table per host process; registering a name again replaces its routine. Windows of
// classes a program registered itself are never looked up: the program draws them.

#include <string_view>

namespace device {

class PaintContext;

// Draws one window from its record (PaintContext::window()) and its control record.
using PaintRoutine = void (*)(PaintContext& context);

class PaintRegistry {
public:
    static void add(std::u16string_view className, PaintRoutine routine);
    // The routine for a class, or null.
    static PaintRoutine find(std::u16string_view className);
};

} // namespace device
