#pragma once

#include "switcher/app/Mode.h"

// Writes the target mode's profile into the system registry (menu bar, Today DPI, logical
// DPI, fonts, scroll bars, rotation) and, with swap, then exchanges the listed branches and
// files. System keys are opened, never created; failures are silent and nothing written is
// undone. A profile value that cannot be read leaves the system value it feeds as it was.
// The switch is recorded in the profile store while it runs (SwitchRecord.h).
void ApplyMode(Mode target, bool swap);

// Completes the switch a previous run left under way, if any, from the step it reached. Called
// at start, before the mode is tested.
void CompleteInterruptedSwitch();
