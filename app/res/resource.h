#pragma once
// Resource and control numbers of setup.exe, grouped by dialog. The numbers are fixed: the
// dialog procedure, the pages and the end-to-end tests find controls by them. setup.rc follows
// the order of this header.
//
// No control of ours has the number 0xFFFF (-1): that is the text of a system message box, by
// which the end-to-end tests tell a message box from one of our dialogs. Labels and rules that
// no code touches take numbers from 6001 on instead.

// ---- Icons, cursor, bitmaps
#define IDI_SETUP 300               // the program's icon, also the class icon of the pages
#define IDI_PAGE 302                // the page icon drawn into control 1011
#define IDCUR_HAND 106              // the hand cursor over the links
#define IDB_STATE_DISABLED 137      // controller state marker: Disabled
#define IDB_STATE_NEW 138           // controller state marker: New
// The directory chooser's pictures: 16 x 16, white is transparent.
#define IDB_DRIVE_CDROM 114         // drive list: CD-ROM drive
#define IDB_DRIVE_FIXED 116         // drive list: fixed and other drives
#define IDB_DRIVE_REMOVABLE 118     // drive list: removable drive
#define IDB_DRIVE_NETWORK 120       // drive list: network drive
#define IDB_TREE_CURRENT 122        // tree level 0: the current directory
#define IDB_TREE_OPEN 124           // tree level 1: the root and the directories on the way down
#define IDB_TREE_SUB 126            // tree level 2: the subdirectories of the current directory
// The logos of the logo windows, and the picture painted in place of a logo file that cannot
// be loaded.
#define IDB_LOGO_USB 119            // dialog 1538
#define IDB_LOGO_PCI 132            // dialog 133
#define IDB_LOGO_MISSING 142
#define IDB_LOGO_CAPI 200           // dialog 104

// ---- Dialog templates
#define IDD_WELCOME 101
#define IDD_INSTALL_PATH 103
#define IDD_LOGO_CAPI 104
#define IDD_PROTOCOL3 111           // protocol page with three options
#define IDD_COPY 113
#define IDD_IO_IRQ 115
#define IDD_CONTROLLER 117          // also the COM port page
#define IDD_DELETE_SUCCESS 121
#define IDD_MODE 123
#define IDD_WAIT_REQUEST 125        // asked for by start-up; stands for the wait window 135
#define IDD_HELP 127
#define IDD_AUTOSTART 128
#define IDD_SPID_DN 129
#define IDD_CONTROLLER_INFO 130
#define IDD_LOGO_PCI 133
#define IDD_PROTOCOL5 134           // protocol page with five options (line type, leased lines)
#define IDD_WAIT 135
#define IDD_DIRECTORY_CHOOSER 1537
#define IDD_LOGO_USB 1538

// ---- Controls common to the pages (WizardDlgProc knows them all; a page holds any subset)
#define IDC_NEXT 1                  // Next / OK (IDOK)
#define IDC_CANCEL_PAGE 2           // Cancel (IDCANCEL)
#define IDC_BROWSE 3                // Browse beside edit field 2000
#define IDC_HELP_PAGE 1000          // Help
#define IDC_BACK 1002               // Back
#define IDC_EDIT_THIRD 1003         // third edit field of the page data
#define IDC_CONTROLLER_NUMBER 1004  // current controller index + 1
#define IDC_PAGE_ICON 1011
#define IDC_TEXT_LIST 1025          // list showing static text 5005, word-wrapped
#define IDC_DESCRIPTION_LIST 1027   // description of the checked option 4001 to 4005
#define IDC_WAIT_TEXT 1028          // the wait window's text
#define IDC_LOGO_AREA 1029
#define IDC_CHECKBOX 1030
#define IDC_REPORT_LIST 1036        // the controller information report
#define IDC_STATE_MARKER1 1041      // state markers of controllers 1 to 4: 1041 to 1044
#define IDC_STATE_MARKER4 1044
#define IDC_GROUP_AUTOSTART 1045
#define IDC_LINK_PROGRAM 1047       // link: the program of message 5003 in the install directory
#define IDC_LINK_README 1048        // link: the readme file in the program directory
#define IDC_EDIT_PATH 2000          // first edit field (install path, SPID, the help text)
#define IDC_EDIT_SECOND 2001        // second edit field (directory number)
#define IDC_GROUP_FIRST 3000        // group captions 3000 and 3001
#define IDC_GROUP_SECOND 3001
#define IDC_LOGO_BITMAP 3001        // the logo windows' picture control
#define IDC_TEXT_TITLE 5000         // static texts 5000 to 5009, 5011 to 5013
#define IDC_TEXT_FIRST 5001
#define IDC_TEXT_SECOND 5002
#define IDC_TEXT_THIRD 5003
#define IDC_TEXT_FOURTH 5004
#define IDC_TEXT_FIFTH 5005
// Labels and rules of our own layout, which no code reads or writes.
#define IDC_LABEL_CONTROLLER 6001   // "Controller :" before the number 1004
#define IDC_RULE_BUTTONS 6002       // the etched line above the row of buttons
#define IDC_LABEL_FIRST_EDIT 6003   // the label before edit field 2000
#define IDC_LABEL_SECOND_EDIT 6004  // the label before edit field 2001
#define IDC_WAIT_ICON 6005          // the wait window's icon
#define IDC_COPY_ICON 6006          // the copy dialog's icon

// ---- Welcome page 101: Help, Next, Cancel, texts 5000 and 5001, icon, readme link, logo area

// ---- Install path page 103: edit 2000 with Browse 3, texts 5000 and 5001, list 1025, 1004

// ---- Logo windows 104 (CAPI), 133 (PCI), 1538 (USB): picture control 3001, no caption

// ---- Protocol pages 111 and 134
#define IDC_RADIO_OPTION_FIRST 4001 // 4001 to 4003 (111) or 4005 (134); hidden up to 4015
#define IDC_RADIO_OPTION_LAST 4015

// ---- Copy dialog 113: what is being copied, the progress bar, Cancel 2
#define IDC_COPY_PROGRESS 1006      // the progress bar, 0 to 100
#define IDC_COPY_TEXT 1007          // the status text of the file being copied

// ---- I/O address and interrupt page 115
#define IDC_RADIO_IO_FIRST 460      // 460 to 463
#define IDC_RADIO_IO_LAST 463
#define IDC_RADIO_IRQ_FIRST 464     // 464 to 472
#define IDC_RADIO_IRQ_LAST 472

// ---- Controller page 117 (and the COM port page)
#define IDC_INFO 407
#define IDC_RADIO_CONTROLLER1 455   // 455 to 458: controllers 1 to 4; on the COM port page COM1 to COM4
#define IDC_RADIO_CONTROLLER4 458
#define IDC_RADIO_NEW_CONTROLLER 459

// ---- Delete success page 121: texts 5000 and 5001, icon, Back, Next, Cancel

// ---- Mode page 123
#define IDC_RADIO_INSTALL 451
#define IDC_RADIO_DEINSTALL 452

// ---- Help dialog 127: the help text in edit field 2000 (read-only), OK, icon, text 5000

// ---- Autostart page 128
#define IDC_RADIO_AUTOSTART_ON 453
#define IDC_RADIO_AUTOSTART_OFF 454

// ---- SPID and directory number page 129: edit fields 2000 (SPID) and 2001 (directory number)

// ---- Controller information page 130: OK, report list 1036, list 1025, text 5000, icon

// ---- Wait window 135: text 1028

// ---- Directory chooser 1537: texts 5000 to 5003, icon 1017, path field 1003, tree 1121, drive
// list 1001, OK 1, Cancel 2, Help 1000, hidden scratch list 1008 (its pictures: IDB_DRIVE_..., IDB_TREE_...)
#define IDC_CHOOSER_DRIVES 1001     // the drive list (drop-down, owner-drawn)
#define IDC_CHOOSER_SCRATCH 1008    // hidden, disabled: the subdirectory names as "[name]"
#define IDC_CHOOSER_ICON 1017       // the icon beside the title text 5000
#define IDC_CHOOSER_TREE 1121       // the tree of directories (owner-drawn list)
