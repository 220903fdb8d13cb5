/* Resource ids of YqVGA.exe, shared by its .rc file and its sources. */
#pragma once

#define IDR_MAINFRAME 128
#define IDD_YQVGA_DIALOG 102

#define IDC_SWITCH 1000
#define IDC_CANCELBTN 1001
#define IDC_SETTINGS 1003
#define IDC_INFO 1017
#define IDC_APPLYRESET 1034

/* The settings sheet: its pages, and the command bar with its one Cancel button. */
#define IDD_PAGE_FONTS 103
#define IDD_PAGE_REGISTRY 104
#define IDD_PAGE_MISC 105
#define IDD_PAGE_FILES 106
#define IDR_SETTINGS_BAR 133
#define ID_SETTINGS_CANCEL 32772

/* Fonts page. */
#define IDC_SCALE 1002
#define IDC_MENUFONT_SE 1004
#define IDC_SYSFONT_SE 1005
#define IDC_HSCROLL_SE 1006
#define IDC_VSCROLL_SE 1007
#define IDC_MINTHUMB_SE 1008
#define IDC_MENUFONT_YQ 1009
#define IDC_SYSFONT_YQ 1010
#define IDC_HSCROLL_YQ 1011
#define IDC_VSCROLL_YQ 1012
#define IDC_MINTHUMB_YQ 1013
#define IDC_FONTARRAY_SE 1014
#define IDC_FONTARRAY_YQ 1015
#define IDC_DEFAULT_SE 1016
#define IDC_YQ_FROM_SE 1017
#define IDC_SCALE_SPIN 1019
#define IDC_BARBOLD_SE 1030
#define IDC_BARBOLD_YQ 1031
#define IDC_SYSBOLD_SE 1032
#define IDC_SYSBOLD_YQ 1033

/* Registry and Files pages. */
#define IDC_BRANCH_LIST 1021
#define IDC_ENTRY 1022
#define IDC_ADD 1023
#define IDC_DEL 1024
#define IDC_FILE_LIST 1033

/* Misc page. */
#define IDC_QVGA_THEME 1025
#define IDC_ROTATION_SE 1028
#define IDC_ROTATION_YQ 1029
