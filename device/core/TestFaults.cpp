/*
 * Answers whether the test options fail a call, hide a module or hide an export. Call and export
 * names match exactly, and module names ignore case.
 */
#include "device/core/TestFaults.h"

#include "device/core/Text.h"

namespace device {

bool TestFaults::failsCall(std::string_view call) const {
    return !failingCalls.empty() && failingCalls.contains(std::string(call));
}

bool TestFaults::hidesModule(std::u16string_view module) const {
    // A linear scan is needed because the set's own lookup is case-sensitive.
    for (auto& hidden : hiddenModules) {
        if (equalsIgnoringCase(hidden, module))
            return true;
    }
    return false;
}

bool TestFaults::hidesExport(std::string_view name) const {
    return !hiddenExports.empty() && hiddenExports.contains(std::string(name));
}

} // namespace device
