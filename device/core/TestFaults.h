#pragma once

// Test options: faults and odd layouts that a device can be booted with, so that tests reach
// every failure branch of a program. They are never `pocket` flags. Each platform call that
// honours one asks through the one-line helpers below.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/display.h"

namespace device {

class Device;

// How gx.dll lays out its image in each process; tests use the others to reach every branch
// of a scan of it.
enum class GxLayout {
    Standard,            // literal in the first 4096 bytes from GXOpenDisplay, slot near the record
    LiteralAtWord1023,   // literal at word 1023 of the scan (found)
    LiteralAtWord1024,   // literal only at word 1024 (not found)
    UnmappedPageInScan,  // an unmapped page inside the 4096 scanned bytes, literal after it
    DecoyKernelBit,      // decoy word with bit 31 set before the literal
    DecoyUnaligned,      // decoy not 4-byte aligned, pointing at an unaligned RW copy of the record
    DecoyUnmapped,       // decoy pointing at unmapped memory
    DecoyReadOnlyRecord, // decoy pointing at a read-only {?, ?, 480, 240, 320}
    DecoyStraddling,     // decoy pointing at a candidate whose 20 bytes straddle a region's end
    TwoRecords,          // two valid records: the first found wins
    NoSlot,              // no word holding SHFullScreen in the slot window
    ReadOnlySlot,        // the slot lies in a read-only page
    SlotBelowRecord,     // slot between the record's 1 KiB boundary and the record
    SlotPastWindow,      // slot just past the 4096-byte window (not found)
    UnreadablePageInSlotWindow, // an unreadable page inside the slot window, slot after it
    NoOpenDisplayExport,        // gx.dll has no GXOpenDisplay export
};

struct TestFaults {
    GxLayout gxLayout = GxLayout::Standard;
    // Platform calls that fail (return their failure value with a plausible last error).
    // Names: "CreateEventW", "CreateMsgQueue", "RequestPowerNotifications",
    // "ChangeDisplaySettingsEx.query" (CDS_TEST), "ChangeDisplaySettingsEx.change" (CDS_RESET
    // or 0), "CreateThread".
    std::set<std::string> failingCalls;
    // Built-in modules that LoadLibraryW does not find (u"aygshell.dll", u"gx.dll").
    std::set<std::u16string> hiddenModules;
    // Exports that GetProcAddressW does not find ("SHFullScreen", "SHFindMenuBar").
    std::set<std::string> hiddenExports;
    // When set, ExtEscape(GETRAWFRAMEBUFFER) reports this record verbatim (any pitch).
    std::optional<RawFrameBufferInfo> escapeRecord;
    // A window call that stalls for stallMilliseconds when a non-primary thread of a process
    // makes it (e.g. "GetForegroundWindow"); empty: none.
    std::string stallCall;
    unsigned stallMilliseconds = 0;
    // When not empty, SHGetSpecialFolderPath(CSIDL_WINDOWS) reports this folder (tests of
    // very long Windows folders).
    std::u16string windowsFolder;

    // The checks behind the helpers below, for a component that is handed the options.
    bool failsCall(std::string_view call) const;
    bool hidesModule(std::u16string_view module) const;
    bool hidesExport(std::string_view name) const;
};

// True when the device's test options make the named platform call fail.
bool testFault(Device& device, std::string_view call);
// True when the test options hide the built-in module (a file name, case ignored).
bool hiddenForTest(Device& device, std::u16string_view module);
// True when the test options hide the export of a built-in module.
bool exportHiddenForTest(Device& device, std::string_view name);
// Stalls the calling thread for the configured time when the call is the configured one and
// the thread is not its process's primary thread. The stall ends early (ThreadStop) when the
// process is stopped.
void testStall(Device& device, std::string_view call);

// The same for entry points that reach the device through the booted parts' pointer; no
// device, no fault.
inline bool testFault(Device* device, std::string_view call) {
    return device && testFault(*device, call);
}
inline void testStall(Device* device, std::string_view call) {
    if (device)
        testStall(*device, call);
}

} // namespace device
