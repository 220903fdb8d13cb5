#pragma once

// The trace that test modules leave in the host process (see CMakeLists.txt).

#define POCKET_MODULE_LOG_API extern "C" __attribute__((visibility("default")))

POCKET_MODULE_LOG_API void pocketModuleLog(const char* event);
// The events logged since the last take, one a line; valid until the calling thread takes
// again.
POCKET_MODULE_LOG_API const char* pocketModuleLogTake();
