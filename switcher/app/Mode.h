#pragma once

// The two display modes. SE mode is the platform's standard 192-DPI mode (menu bar 52 pixels
// high); YQ mode is true VGA at 96 DPI (menu bar 26 pixels).

#include "platform/types.h"

enum class Mode { SE, YQ };

constexpr Mode OtherMode(Mode mode) {
    return mode == Mode::SE ? Mode::YQ : Mode::SE;
}

// "SE" or "YQ": the suffix of the mode's values in the profile store.
LPCWSTR ModeSuffix(Mode mode);
// "DAdev" or "yqVGA": the folder of the mode's branch backups.
LPCWSTR ModeWord(Mode mode);
// ".~SE" or ".~YQ": appended to a listed file's path for the mode's backup.
LPCWSTR BackupExtension(Mode mode);

// The menu-bar height the shell was started with tells the mode: 52 is SE mode, anything
// else (an unreadable value included) YQ mode.
bool IsSeMode();

// Asks the kernel for a soft reset. On a working device the call does not come back; true
// means it did, that is, the reset failed.
bool SoftReset();
