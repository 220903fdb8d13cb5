#pragma once

// Input quoted in an error message: at most a short excerpt, with control characters (terminal
// escape sequences among them), NULs and bytes that are not UTF-8 written as escapes, so that a
// message stays one short line that says what was found and does nothing to a terminal.

#include <cstddef>
#include <string>
#include <string_view>

namespace device {

// text between single quotes, cut after max characters ("..." then marks the cut); a quote or
// backslash of the text is escaped with a backslash, \t \r \n as such, any other control
// character or invalid byte as \xNN.
std::string excerpt(std::string_view text, std::size_t max = 40);

// The same without quotes around it and with quotes and backslashes as they are, for messages
// that show the input in a form of their own ("unexpected \"now\"", a script's line).
std::string printable(std::string_view text, std::size_t max = 80);

} // namespace device
