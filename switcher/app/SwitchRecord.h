#pragma once

// The record of a switch under way, kept in the profile store from before the switch's first
// write until after its last. A switch cut short (power lost, the program killed) leaves it
// behind, and the next start of the switcher completes that switch from where the record says
// it stood, before it tests the mode: a half-done swap must never be taken for the mode left
// and swapped again, which would save one mode's values over the other's only copies.

#include <optional>

#include "switcher/app/Mode.h"

// The value in the store's own key; no listed branch can cover that key (see BranchSwap).
inline constexpr WCHAR kSwitchRecordName[] = u"SwitchUnderWay";

struct SwitchRecord {
    Mode target = Mode::SE;
    bool swap = false;
    // How far the switch has come; its steps are ModeApply's.
    DWORD step = 0;
};

// Nullopt when no switch is under way (or the store is missing, or the record is not one).
std::optional<SwitchRecord> ReadSwitchRecord();
// Writes the record in one value, so that it is either the old one or the new one. Without a
// store there are no listed branches or files to lose and nothing is written.
void WriteSwitchRecord(const SwitchRecord& record);
void ClearSwitchRecord();
