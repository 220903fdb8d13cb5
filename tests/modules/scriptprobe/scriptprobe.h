/*
 * Script probe ids; the dialog procedure acts on IDC_SHOW and reads IDC_CHECK.
 */
#pragma once

#define IDD_PROBE 100
#define IDC_GREETING 1001
#define IDC_SHOW 1003
#define IDC_CHECK 1004
#define IDC_LOCKED 1005
#define IDC_LIST 1006
#define IDC_COMBO 1007
#define IDC_SPIN 1008
#define IDC_TABS 1009
#define IDC_FIELD 1010
