/*
 * Appends each event to one mutex-guarded, newline-separated trace; taking moves the trace into
 * the caller's thread-local buffer and leaves it empty.
 */
#include "tests/modules/eventlog/ModuleLog.h"

#include <mutex>
#include <string>

namespace {
std::mutex g_mutex;
std::string g_log;
} // namespace

void pocketModuleLog(const char* event) {
    std::lock_guard lock(g_mutex);
    if (!g_log.empty())
        g_log += '\n';
    g_log += event;
}

const char* pocketModuleLogTake() {
    thread_local std::string taken;
    std::lock_guard lock(g_mutex);
    taken = std::move(g_log);
    g_log.clear();
    return taken.c_str();
}
