#pragma once

// Drives YqVGA.exe's settings sheet through `pocket run --script` on a device folder of its
// own, as a user would: the main dialog's Settings... button, the steps of a case, and Cancel
// on the main dialog once the sheet has closed. The registry is set up and read back with
// `pocket reg`.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/tools/pocket/PocketRunner.h"

namespace settings_test {

// Values of the store by name ("Fonts\\cxVScrlSE"): what a case expects, or sets up; nullopt
// for a value that is (or must be) missing.
using Expected = std::vector<std::pair<std::string, std::optional<std::string>>>;

class SettingsRun {
public:
    // Merges .reg text (without the REGEDIT4 line) into the device's registry.
    void import(const std::string& reg);
    // Lays out the store as the first start leaves it, with changes: a value given nullopt is
    // left out, others ("Registry\\BranchesArray", "Misc\\RotationSE") are set; a text that
    // begins with "dword:" is a DWORD, any other a string.
    void store(const Expected& changes);
    // Opens the sheet, follows steps, and leaves the program; the run's closing line, with
    // whatever a failing step said after it.
    std::string run(const std::string& steps);
    // As run, without opening the sheet first.
    std::string runMain(const std::string& steps);
    // Every value under HKLM\Software\Yq\VGA (named relative to it: "Fonts\cxVScrlSE") and
    // HKLM\ControlPanel\Stylus ("Stylus\192DPI\FontArray"). Strings as their text, DWORDs as
    // "dword:" and eight hex digits, anything else as .reg writes it.
    std::map<std::string, std::string> values();
    // `pocket reg` on this device.
    testing_support::PocketResult pocket(const std::vector<std::string>& args) {
        return m_pocket(args);
    }

private:
    testing_support::PocketRunner m_pocket;
};

// The closing line of a run that left the program through the main dialog's Cancel.
inline const std::string kExited = "exited 0\n";

void ExpectValues(const std::map<std::string, std::string>& got, const Expected& want);

// The store's values after the first start, as the main dialog writes them.
const std::map<std::string, std::string>& FirstStartValues();

std::string Dword(unsigned value);

} // namespace settings_test
