/* Resource ids of the class library's probe program. */
#pragma once

#define IDD_PAGE_FIRST 201
#define IDD_PAGE_SECOND 202
#define IDD_PAGE_THIRD 203
#define IDR_BAR 133
#define IDC_NUMBER 1101
#define IDC_DIRECTION 1102
#define IDC_TEXT 1201
#define IDC_THIRD 1301
#define ID_BAR_CANCEL 32772
