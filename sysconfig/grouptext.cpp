/*
 * Pure text work for the Program Manager and the group's folder, with no state kept between calls.
 * A text that breaks a rule is refused whole, never shortened or repaired.
 */
#include "sysconfig/grouptext.h"

#include <climits>
#include <cstring>

bool BuildProgmanCommand(char* out, const char* format, std::initializer_list<FormatArg> args)
{
    out[0] = '\0';
    for (const FormatArg& arg : args)
        if (arg.isText && strchr(arg.text, '"')) return false;
    // Formatted with one byte more than a command may have: a command that fills it was cut.
    char command[kProgmanCommandSize + 1];
    FormatMessageArgs(command, sizeof command, format ? format : "", args);
    if (strlen(command) >= kProgmanCommandSize) return false;
    memcpy(out, command, strlen(command) + 1);
    return true;
}

int ParseProgmanItemCount(const char* answer, size_t length)
{
    if (!answer) return -1;
    size_t at = 0;
    // The loop steps past the second comma before it ends, so for "Main,C:\MAIN.GRP,7" at then
    // stands on the 7.
    for (int commas = 0; commas < 2; ++at) {
        if (at >= length || answer[at] == '\0') return -1;
        if (answer[at] == ',') ++commas;
    }
    if (at >= length || answer[at] < '0' || answer[at] > '9') return -1;
    long long count = 0;
    for (; at < length && answer[at] >= '0' && answer[at] <= '9'; ++at) {
        count = count * 10 + (answer[at] - '0');
        // Checked after every digit, so count stays far below the limit of long long, however many
        // digits follow.
        if (count > INT_MAX) return -1;
    }
    return static_cast<int>(count);
}

bool IsProgramGroupName(const char* name)
{
    if (!name || !*name) return false;
    size_t partStart = 0;
    bool blank = true;
    for (size_t at = 0;; ++at) {
        char c = name[at];
        // The closing zero ends a part just as a backslash does, so the last part gets the same
        // checks.
        if (c == '\\' || c == '\0') {
            size_t partLength = at - partStart;
            if (partLength == 0) return false;
            if (partLength <= 2 && strncmp(name + partStart, "..", partLength) == 0) return false;
            if (c == '\0') break;
            partStart = at + 1;
            continue;
        }
        // Without the cast, a signed char would make umlauts negative and refuse them as control
        // characters.
        if (static_cast<unsigned char>(c) < 32 || strchr(":\"/*?<>|", c)) return false;
        if (c != ' ' && c != '\t') blank = false;
    }
    return !blank;
}
