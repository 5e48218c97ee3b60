// Ids of the setup's resources, shared by setup.rc and the C++ code. Plain defines so that the
// resource compiler reads the same file; nothing here needs a system header.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Common: the application icon, the About menu text and the licence agreement.
#define IDI_APP_ICON 128
#define IDS_ABOUT_MENU 101
#define IDS_LICENSE_FIRST 102
#define IDS_LICENSE_LAST 112

// About box.
#define IDD_ABOUT 100

// Wizard frame. Cancel is the system's IDCANCEL (2).
#define IDD_SETUP_MAIN 102
#define IDC_PAGE_PLACEHOLDER 1000
#define IDB_WIZARD_BACK 12323
#define IDB_WIZARD_NEXT 12324
// System-menu command of the About item (the system reserves the low four bits).
#define IDM_ABOUT 0x0010

// Language dialog. OK and Cancel are the system's IDOK (1) and IDCANCEL (2).
#define IDD_LANGUAGE 131
#define IDI_LANGUAGE 132
#define IDC_LANGUAGE_COMBO 1001

// Preparing dialog.
#define IDD_PREPARE 133
#define IDC_PREPARE_TITLE 1002
#define IDC_PREPARE_STATUS 1003
#define IDC_PREPARE_PROGRESS 1004
#define IDC_PREPARE_TEXT 1005

// Side pictures of the welcome, preparing and completion windows (24 bits per pixel).
#define IDBMP_WELCOME_SIDE 134
#define IDBMP_FINISH_SIDE 143

// Header band pictures, 533 x 63: the maker's disc, and the screen for other companies.
#define IDBMP_HEADER_DISC 136
#define IDBMP_HEADER_SCREEN 145

// Welcome page.
#define IDD_WELCOME 135
#define IDC_WELCOME_TITLE 1006

// Licence page.
#define IDD_LICENSE 136
#define IDC_LICENSE_HEADER 1007
#define IDC_LICENSE_EDIT 1008

// Destination page.
#define IDD_DESTINATION 137
#define IDC_FOLDER_EDIT 1009
#define IDB_BROWSE 1010
#define IDC_DESTINATION_HEADER 1011
#define IDC_SPACE_REQUIRED 1012
#define IDC_SPACE_WARNING 1031

// Additional tasks page.
#define IDD_TASKS 139
#define IDI_TASKS 138
#define IDC_TASKS_HEADER 1013
#define IDC_START_MENU_CHECK 1026
#define IDC_DESKTOP_CHECK 1027

// Ready page.
#define IDD_READY 140
#define IDC_SUMMARY_EDIT 1017
#define IDC_READY_HEADER 1018

// Installing page.
#define IDD_INSTALLING 141
#define IDR_INSTALL_AVI 142
#define IDC_INSTALLING_HEADER 1019
#define IDC_INSTALL_ANIMATION 1020
#define IDC_STEP_TEXT 1021
#define IDC_FILE_TEXT 1022
#define IDC_INSTALL_PROGRESS 1023

// Completion page that offers to launch the program.
#define IDD_FINISH 130
#define IDC_FINISH_TITLE 1024
#define IDC_LAUNCH_CHECK 1025

// Completion page that offers to restart the computer.
#define IDD_RESTART 146
#define IDC_RESTART_NOW_RADIO 1028
#define IDC_RESTART_LATER_RADIO 1029
#define IDC_RESTART_TITLE 1030
