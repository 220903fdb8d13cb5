/*
 * Declares the fs subcommands. Each takes a Session and UTF-8 arguments, returns an exit code, and
 * throws CommandError on failure.
 */
#pragma once

#include <string>

#include "tools/pocket/Session.h"

namespace pocket {

int fsList(Session& session, const std::string& path);
int fsCat(Session& session, const std::string& path);
int fsAttrib(Session& session, const std::string& path);
int fsRemove(Session& session, const std::string& path);
int fsPut(Session& session, const std::string& hostFile, const std::string& path);
int fsGet(Session& session, const std::string& path, const std::string& hostFile);

} // namespace pocket
