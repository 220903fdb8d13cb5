// A library that is nothing but its resources.

#include "platform/loader.h"

PROGRAM_EXPORT int ResourcesVersion() {
    return 1;
}
