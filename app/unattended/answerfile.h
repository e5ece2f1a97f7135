#pragma once
// The answer file of an unattended run: a walk through the wizard as a list of entries in the
// order they were shown. A page entry holds the page's dialog number, its readable name, the
// radio selections by group, the check box, the edit texts by control number and the button;
// a box entry holds the message number and the answer. Written by a run with -Record, read by a
// run with -Answer. Free of <windows.h>.
//
// The text form, INI-style, one entry a section, comments start with ';' or '#':
//
//   ; Seite 103: InstallPath
//   [Page 103]
//   Name=InstallPath
//   Edit2000=C:\ZEV
//   Button=Next
//
//   ; Frage 1016: <the text the user saw>
//   [Box 1016]
//   Answer=Yes
//
// Page keys: Name, Button (Next, Back, Cancel), the radio groups Controller, Option, IoAddress,
// Interrupt, Mode, Autostart (a control number of the group that the page shows), CheckBox (0 or
// 1, on the protocol pages), Edit2000, Edit2001, Edit1003 (the fields the page has; the value is
// the rest of the line, blanks included, at most 255 characters), Info (on the controller page:
// the controller radios 455 to 458 whose Info button the user pressed, in that order, comma
// separated, at most 16). Box keys: Answer (OK, Cancel, Yes, No). Every line holds at most 1023
// characters; a key may come once a section.

#include <cstddef>
#include <string>
#include <vector>

#include "app/pagedata.h"

const size_t kAnswerLine = 1023;     // characters of one line, without its line end
const size_t kAnswerEntries = 256;   // sections of one file
const size_t kAnswerInfos = 16;      // presses of the Info button on one showing of a page

enum class AnswerKind { Page, Box };

struct AnswerEdit {
    int control;
    std::string text;                // at most kPageText - 1 characters
};

struct AnswerEntry {
    AnswerKind kind = AnswerKind::Page;
    int number = 0;                  // dialog number of a page, message number of a box
    int line = 0;                    // the line of its section header (0: not read from a file)
    int radios[kRadioGroups] = {};   // the checked control of each group, 0: not answered
    int checkBox = -1;               // 0 or 1, -1: not answered
    std::vector<AnswerEdit> edits;
    std::vector<int> infos;          // page: the controller radios whose Info button was pressed, in order
    int button = 0;                  // page: 1 Next, 2 Cancel, 1002 Back; 0: not given (Next)
    int answer = 0;                  // box: kIdOk, kIdCancel, kIdYes, kIdNo; 0: not given
    std::string text;                // box: the text shown (written as a comment only)
};

struct AnswerFile {
    std::vector<AnswerEntry> entries;
};

struct AnswerFileError {
    int line = 0;                    // 1-based; 0 when the error is not tied to a line
    int column = 0;                  // 1-based
    std::string reason;
};

// What the answer file knows of a page: the controls an answer may name.
struct AnswerPage {
    int number;
    const char* name;
    int radioFirst[2], radioLast[2]; // the radio controls the page shows (0: none)
    int edits[2];                    // the edit fields the page has (0: none)
    bool checkBox;
    bool infoButton;                 // the Info button of the controller page
};
// The page of a dialog number, or null for a dialog that is no page of the wizard.
const AnswerPage* FindAnswerPage(int number);
bool PageHasControl(const AnswerPage& page, int control);

// Reads the text of an answer file (bytes, length; no terminating zero needed). True with file
// filled; false with error set (line, column, reason) and file empty, at the first fault.
bool ReadAnswerFile(const char* bytes, size_t length, AnswerFile* file, AnswerFileError* error);

// The text form of file, with comments, in the order of its entries. Box texts are written as a
// comment, cut to fit a line (they are for the reader of the file only).
std::string WriteAnswerFile(const AnswerFile& file);

// Names of the buttons and answers as the file writes them ("Next", "Yes"...); "" for a value
// that has none.
const char* PageButtonName(int button);
const char* BoxAnswerName(int answer);
// The key of a radio group ("Controller"...), "" for a number that is no group.
const char* RadioGroupKey(int group);

// The command-line switch name followed by a file name (in double quotes when it holds blanks)
// is cut out of text (in place). Returns 0 when the switch is not there (text unchanged), 1 with
// the name in file (size bytes), -1 when it is there without a usable name (none, an unclosed
// quote, or longer than size - 1 characters: never cut); on -1 the switch and what followed it
// up to the next blank are cut out all the same, so that no rest of it is taken for another
// switch. The switch is found as a whole word, in the exact spelling.
int TakeFileSwitch(char* text, const char* name, char* file, size_t size);
