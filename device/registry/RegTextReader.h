#pragma once

// Reads .reg text into a list of changes, without touching the registry: the registry
// applies them afterwards in one transaction, so that a file with an error changes nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "device/registry/Registry.h"
#include "platform/types.h"

namespace device {

struct RegTextValue {
    int line = 0;
    std::u16string name; // empty for the default value
    bool remove = false; // "name"=-
    DWORD type = 0;
    std::vector<std::uint8_t> data;
};

struct RegTextKey {
    int line = 0;
    HKEY root;
    std::u16string subPath; // as splitKeyPath accepts it
    bool remove = false;    // [-KEY]
    std::vector<RegTextValue> values;
};

class RegTextReader {
public:
    // REGEDIT4 or "Windows Registry Editor Version 5.00" text: UTF-8 or UTF-16 after a
    // byte-order mark; without one, bytes in codePage, or with codePage 0 UTF-8 when they are
    // valid UTF-8 and Windows-1252 when not.
    static std::variant<std::vector<RegTextKey>, RegImportError> read(std::string_view bytes,
                                                                      unsigned codePage = 0);
};

} // namespace device
