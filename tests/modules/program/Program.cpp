// A program whose entry only answers.

#include "platform/loader.h"

PROGRAM_EXPORT int WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    return 42;
}
