#pragma once

// The switcher's logic, for the program's dialogs: the profile store, the mode test, the mode
// application with its branch and file swap, the soft reset, and the Fonts page's arithmetic.

#include "switcher/app/BranchSwap.h"
#include "switcher/app/FileSwap.h"
#include "switcher/app/FontScale.h"
#include "switcher/app/ListText.h"
#include "switcher/app/Mode.h"
#include "switcher/app/ModeApply.h"
#include "switcher/app/ProfileStore.h"
#include "switcher/app/RegKeyHolder.h"
#include "switcher/app/RegTreeCopy.h"
#include "switcher/app/SwitchRecord.h"
