// A library that is nothing but the resources of the shell-controls tests.

#include "platform/loader.h"

PROGRAM_EXPORT int ShellResourcesVersion() {
    return 1;
}
