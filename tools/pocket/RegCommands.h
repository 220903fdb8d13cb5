#pragma once

#include <optional>
#include <string>

#include "tools/pocket/Session.h"

namespace pocket {

// How `reg set` gives the value.
struct RegSetData {
    std::optional<std::string> dword; // --dword N
    std::optional<std::string> sz;    // --sz TEXT
    std::optional<std::string> hex;   // --hex BYTES
    std::optional<std::string> type;  // --type T, with --hex only
};

int regGet(Session& session, const std::string& key, const std::string& value);
int regSet(Session& session, const std::string& key, const std::string& value,
           const RegSetData& data);
int regDelete(Session& session, const std::string& key, const std::optional<std::string>& value);
int regExport(Session& session, const std::optional<std::string>& key);
// codePage: as Registry::importText takes it (0: UTF-8, else Windows-1252).
int regImport(Session& session, const std::string& file, unsigned codePage = 0);
// Refuses, as a usage error, a code page this host cannot decode.
void checkCodePage(unsigned codePage);

} // namespace pocket
