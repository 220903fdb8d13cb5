#include "device/shell/ShellModule.h"

#include "platform/shell.h"

namespace device {

namespace {

template <class F> BuiltinExport exportOf(const char* name, F* fn) {
    return {name, reinterpret_cast<PocketHostProc>(fn)};
}

} // namespace

BuiltinModule shellModule() {
    BuiltinModule module;
    module.name = u"aygshell.dll";
    module.exports = {
        exportOf("SHFileOperationW", &SHFileOperationW),
        exportOf("SHFileOperation", &SHFileOperationW),
    };
    return module;
}

} // namespace device
