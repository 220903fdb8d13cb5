#pragma once

// The host files pocket reads and writes for its user: read with a limit, so that no command
// takes unbounded input (/dev/zero, a huge file) while it holds the device; written through a
// fresh temporary file beside the target, synced and renamed over it, so that a link planted
// at a predictable name is never written through and a failure leaves the old file whole.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace pocket {

inline constexpr std::size_t kMaxRegFileBytes = 64u << 20;   // a .reg file
inline constexpr std::size_t kMaxPutFileBytes = 128u << 20;  // a file for `fs put`
inline constexpr std::size_t kMaxScriptFileBytes = 4u << 20; // an automation script

// The content of the host file path; what names it in errors. A folder, a file larger than
// limit or an unreadable one ends the command (CommandError, usage status).
std::string readHostFile(const std::string& path, std::size_t limit, const std::string& what);

// Replaces (or creates) the host file path with bytes; errors end the command.
void writeHostFile(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace pocket
