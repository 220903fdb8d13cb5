/*
 * Resource ids of the dialog probe; IDC_SWITCH, like IDOK, ends its dialog.
 */
#pragma once

#define IDD_PROBE 100
#define IDD_PAGE 101
#define IDC_SWITCH 1000
#define IDC_CHECK 1010
#define IDC_TEXT 1020
#define IDC_RADIO_A 1030
#define IDC_RADIO_B 1031
#define IDC_DISABLED 1040
#define IDC_PAGE_CHECK 1050
