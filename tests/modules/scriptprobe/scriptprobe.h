#pragma once

#define IDD_PROBE 100
#define IDC_GREETING 1001
#define IDC_SHOW 1003
#define IDC_CHECK 1004
#define IDC_LOCKED 1005
