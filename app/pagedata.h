#pragma once
// The page data: the one block through which a page hands its texts, control states and radio
// selections to the wizard's dialog procedure and gets the user's input back. Pages never touch
// controls; they fill this block, call ShowPage and read the block afterwards. Free of
// <windows.h>: control numbers are plain ints.
//
// Every text entry holds at most 255 characters. A longer text is cut to the entry (the setters
// say so by returning false); nothing is ever written beyond an entry.

#include <cstddef>

const size_t kPageText = 256;       // 255 characters and the terminating zero
const size_t kReportText = 4096;    // the controller information report (list 1036)

struct PageText {
    int control;                    // 0: entry unused (free texts only)
    char text[kPageText];
};

struct PageControlState {
    int control;                    // 0: entry unused
    bool enabled;
    bool visible;
    bool readOnly;
};

// The radio groups and the range of control numbers each covers.
enum RadioGroup {
    RadioController,   // 455 to 459 (459: a new controller), initially none (0)
    RadioOption,       // 4001 to 4008 (protocols, line types), initially 4001
    RadioIoAddress,    // 460 to 463, initially 460
    RadioInterrupt,    // 464 to 472, initially 464
    RadioMode,         // 451 and 452, initially 451
    RadioAutostart,    // 453 and 454, initially 453
    kRadioGroups
};

struct PageData {
    PageText edits[3];              // 2000, 2001, 1003
    PageText statics[13];           // 5000 to 5009, 5011, 5012, 5013
    PageText freeTexts[15];         // chosen by the page (radio captions and the like)
    PageText groupCaptions[2];      // 3000, 3001
    PageControlState states[30];
    int radios[kRadioGroups];       // the checked control of each group (0: none)
    bool checkBox;                  // check box 1030
    int helpMessage;                // message number of the page's help text, 0: none
    bool pageIcon;                  // draw icon 302 into control 1011
    bool filesInUse;                // the copy dialog copies in its in-use form
    char report[kReportText];       // list 1036
};

extern PageData g_PageData;

// Back to the state at program start: everything empty, the radio groups at their initial
// selections.
void ResetPageData();
// Empties the static texts, marks all free texts and control states unused, help message 0,
// page icon flag clear. Edit fields, group captions, radio selections, the check box, the
// files-in-use flag and the report text stay as they are.
void ClearPageData();

// The page side. Each setter returns false when the control has no entry of its kind (or no
// unused entry is left); the text setters also return false when the text had to be cut.
bool SetPageStaticText(int control, const char* text);   // 5000 to 5009, 5011 to 5013
bool SetPageEditText(int control, const char* text);     // 2000, 2001, 1003
bool SetPageGroupCaption(int control, const char* text); // 3000, 3001
bool SetPageFreeText(int control, const char* text);     // any control; replaces an entry of it
bool SetPageControlState(int control, bool enabled, bool visible, bool readOnly = false);
// The text of an entry, or "" when the control has none.
const char* GetPageStaticText(int control);
const char* GetPageEditText(int control);
const char* GetPageGroupCaption(int control);
const char* GetPageFreeText(int control);
// The state entry of a control, or null when it has none.
const PageControlState* GetPageControlState(int control);

// The radio group that a control belongs to, or -1.
int RadioGroupOf(int control);
// The first and last control number of a radio group; false for a number that is no group.
bool GetRadioGroupRange(int group, int* first, int* last);
// Checks control in its group; false when it belongs to no group.
bool SetPageRadio(int control);
void ClearPageRadio(RadioGroup group);
int GetPageRadio(RadioGroup group);

void SetHelpMessage(int number);
void SetPageIconFlag(bool flag);
void SetFilesInUse(bool flag);
bool GetFilesInUse();

void ClearReportText();
// Appends to the report; false (the report unchanged) when the text does not fit whole.
bool AppendReportText(const char* text);
