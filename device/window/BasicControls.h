#pragma once

namespace device {

class WindowSystem;

// Minimal "Button" and "Static" classes: push, default push, check box (two and three states),
// radio button and group box; static text. Enough for message boxes and the dialog manager's
// own tests until the standard controls replace them.
void registerBasicControls(WindowSystem& windows);

} // namespace device
