# Includes against the order of components that are being reworked elsewhere, tolerated by
# CheckDeviceIncludes.cmake until that work lands: "file|included folder". Remove an entry with
# the include it names; the check fails on an entry that no longer occurs.
set(POCKET_DEVICE_PENDING
    # The platform entry points reach the booted device; they go through one accessor of the
    # kernel's instead.
    "device/display/DisplayApi.cpp|system"
    "device/display/PowerApi.cpp|system"
    "device/files/FilesApi.cpp|system"
    "device/files/ShellFileOperationApi.cpp|system"
    "device/kernel/HalApi.cpp|system"
    "device/kernel/MsgQueueApi.cpp|system"
    "device/kernel/SyncApi.cpp|system"
    "device/kernel/ThreadApi.cpp|system"
    "device/loader/ApiCaller.cpp|system"
    "device/memory/MemoryApi.cpp|system"
    "device/registry/RegistryApi.cpp|system"
    "device/shell/ShellApi.cpp|system"
    "device/window/WindowStateApi.cpp|system"
    # Each component registers its own classes and paint routines from Device::boot; the
    # shell's menu bar belongs to the shell.
    "device/controls/MenuBar.cpp|shell"
    "device/paint/ListPaint.cpp|controls"
    "device/paint/PaintContext.h|controls"
    "device/paint/SystemPainters.cpp|controls"
    "device/window/SystemClasses.cpp|controls"
    "device/window/SystemClasses.cpp|shell")
