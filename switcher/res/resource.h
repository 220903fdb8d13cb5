/* Resource ids of YqVGA.exe, shared by its .rc file and its sources. */
#pragma once

#define IDR_MAINFRAME 128
#define IDD_YQVGA_DIALOG 102

#define IDC_SWITCH 1000
#define IDC_CANCELBTN 1001
#define IDC_SETTINGS 1003
#define IDC_INFO 1017
#define IDC_APPLYRESET 1034
