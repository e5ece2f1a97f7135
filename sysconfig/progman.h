#pragma once
// The Program Manager of Windows NT 3.51, driven through DDE: its service and topic are message
// 5548, its commands the formats of messages 5541 to 5547.

// Sends one execute command. True when the Program Manager took it; false when no conversation
// came up, or when it refused the command (the refusal is logged).
bool ProgmanExecute(const char* command);

// The number of items of a group from the Program Manager's answer; -1 for an answer that
// cannot be read (or none), 0 when no conversation comes up.
int ProgmanGetItemCount(const char* group);

// The commands, each formatted from its message and sent with ProgmanExecute, whose result each
// returns. An empty name sends the empty command, as the Program Manager has always been sent.
// A text that would break the command (a double quote in an argument, a command too long for
// its 256 characters) sends nothing and gives false.
bool ProgmanCreateGroup(const char* name, const char* groupFile);   // groupFile null or empty: none
bool ProgmanDeleteGroup(const char* name);
bool ProgmanShowGroup(const char* name, int showCommand);
bool ProgmanAddItem(const char* commandLine, const char* itemName, const char* iconFile, int iconIndex);
bool ProgmanDeleteItem(const char* name);
