#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/pocket/Session.h"

namespace pocket {

struct RunOptions {
    std::optional<std::string> script; // --script FILE
    double timeoutSeconds = 60;        // --timeout S; 0: none
    bool resetFails = false;           // --reset-fails
    std::string program;
    std::vector<std::string> args;
};

// Boots the device, starts the program and follows it to its end. Prints the closing line.
int run(const GlobalOptions& global, const RunOptions& options);

// "YqVGA" -> "\Windows\YqVGA.exe"; a path with a folder is kept, an extension too.
std::u16string programPath(const std::u16string& program);

} // namespace pocket
