#include "device/shell/ShellModule.h"

#include "platform/shell.h"
#include "platform/window.h"

namespace device {

namespace {

// Casts each function to the common export type, so the table can hold functions with different
// signatures.
template <class F> BuiltinExport exportOf(const char* name, F* fn) {
    return {name, reinterpret_cast<PocketHostProc>(fn)};
}

} // namespace

// Exposes the shell library as a built-in module with a name-to-function export table. The
// ANSI-style names SHFileOperation and SHGetSpecialFolderPath point at the same functions as their
// W names.
BuiltinModule shellModule() {
    BuiltinModule module;
    module.name = u"aygshell.dll";
    module.exports = {
        exportOf("SHFileOperationW", &SHFileOperationW),
        exportOf("SHFileOperation", &SHFileOperationW),
        exportOf("SHInitDialog", &SHInitDialog),
        exportOf("SHCreateMenuBar", &SHCreateMenuBar),
        exportOf("SHFindMenuBar", &SHFindMenuBar),
        exportOf("SHFullScreen", &SHFullScreen),
        exportOf("SHSipPreference", &SHSipPreference),
        exportOf("SHGetSpecialFolderPath", &SHGetSpecialFolderPath),
        exportOf("SHGetSpecialFolderPathW", &SHGetSpecialFolderPath),
    };
    return module;
}

} // namespace device
