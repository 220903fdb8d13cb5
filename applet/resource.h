/* Resource ids of pixset.cpl, shared by pixset.rc and the applet's code. */
#pragma once

#define IDI_PIXSET 101  /* icon group: 32 x 32, 16 colours */
#define IDD_SETUP 102   /* "Pixdub Setup" */
#define IDD_ABOUT 103   /* "Pixdub About" */
#define IDR_MENUBAR 106 /* the menu and the shell menu-bar record of the setup dialog */

#define IDC_ORIGINAL 1001 /* "Original driver" */
#define IDC_QVGA 1002     /* "QVGA mode" */
#define IDC_APPLY 1003    /* "Apply" */

#define IDM_ABOUT 40002 /* the menu bar's "About" */
#define IDS_ABOUT 40005 /* its label */
