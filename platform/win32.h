#pragma once

// Everything a program on the device may call.

#include "platform/commctrl.h"
#include "platform/cpl.h"
#include "platform/display.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/loader.h"
#include "platform/memory.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/types.h"
#include "platform/window.h"
