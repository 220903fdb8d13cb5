#pragma once

namespace device {

// Registers the paint routines of the system's own classes (the standard and common controls,
// the shell's menu bar) with PaintRegistry. A class is added with one line in
// SystemPainters.cpp.
void registerSystemPainters();

} // namespace device
