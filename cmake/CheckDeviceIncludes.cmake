# Checks the direction of includes between the device's components: a component includes
# only itself and the components before it in POCKET_DEVICE_ORDER (docs/ARCHITECTURE.md,
# "Wiring"). What must reach a later component is handed in by Device::boot as a reference to
# an interface or a callback declared in the earlier one.
#
#   cmake -DSOURCE_DIR=<project root> -P cmake/CheckDeviceIncludes.cmake
#
# Fails with one line per offending include: file, line, the include, and the rule it breaks.

cmake_minimum_required(VERSION 3.20)

set(POCKET_DEVICE_ORDER
    core kernel memory registry files loader display window paint controls shell gapi system)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "CheckDeviceIncludes: pass -DSOURCE_DIR=<project root>")
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/device/*.h"
     "${SOURCE_DIR}/device/*.cpp")
list(SORT sources)

set(failures "")
foreach(source IN LISTS sources)
    if(NOT source MATCHES "^device/([^/]+)/")
        string(APPEND failures "\n  ${source}: a device source outside a component's folder")
        continue()
    endif()
    set(from "${CMAKE_MATCH_1}")
    list(FIND POCKET_DEVICE_ORDER "${from}" from_rank)
    if(from_rank LESS 0)
        string(APPEND failures
               "\n  ${source}: folder device/${from}/ has no place in the order; add it")
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" lines)
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"device/([^/\"]+)/")
            continue()
        endif()
        set(to "${CMAKE_MATCH_1}")
        list(FIND POCKET_DEVICE_ORDER "${to}" to_rank)
        if(to_rank LESS 0)
            string(APPEND failures "\n  ${source}:${number}: includes device/${to}/, "
                   "a folder that has no place in the order")
        elseif(to_rank GREATER from_rank)
            string(STRIP "${line}" include)
            string(APPEND failures "\n  ${source}:${number}: ${include}: device/${from}/ "
                   "may not include device/${to}/, which comes after it")
        endif()
    endforeach()
endforeach()

if(failures)
    string(REPLACE ";" " < " order "${POCKET_DEVICE_ORDER}")
    message(FATAL_ERROR "Includes against the order of the device's components (${order}):"
                        "${failures}")
endif()
list(LENGTH sources count)
message(STATUS "Device includes follow the order of components (${count} files)")
