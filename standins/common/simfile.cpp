/*
 * Reads settings from zevsim.ini in the Windows directory and appends trace lines to a file named
 * there. Number, list and trace functions build on one text read, which tells an absent key from
 * an empty one. No setting is kept between calls, so each lookup goes back to the file.
 */
#include "simfile.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zevsim {

namespace {

// A default that no value of the file can have, so that an absent key shows as absent.
const char kAbsent[] = "\x01\x02" "absent";

// Full path of the file; the profile cache is dropped first, so that a file that a test has
// just rewritten is read afresh.
const char* SimPath()
{
    // Shared buffer, rewritten by each call. The 16 spare bytes hold the 11 characters of
    // "\zevsim.ini" and the NUL.
    static char path[MAX_PATH + 16];
    UINT n = GetWindowsDirectoryA(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) path[0] = '\0';
    size_t len = strlen(path);
    const char* name = (len > 0 && path[len - 1] == '\\') ? "zevsim.ini" : "\\zevsim.ini";
    strncat(path, name, sizeof path - len - 1);
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path);
    return path;
}

bool ParseNumber(const char* text, int32_t* value)
{
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == '\0') return false;
    char* end = nullptr;
    // Base 0 accepts prefixes: "0x10" is 16 and "010" is 8. Trailing text such as in "12a" is
    // refused.
    long long n = strtoll(text, &end, 0);
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return false;
    *value = static_cast<int32_t>(n);   // 0xFFFFFFFF stands for -1
    return true;
}

}  // namespace

bool ReadText(const char* section, const char* key, char* out, int size)
{
    if (size <= 0) return false;
    char value[1024];
    GetPrivateProfileStringA(section, key, kAbsent, value, sizeof value, SimPath());
    // Compared before the cut to size, so a short out cannot mangle the marker into a seeming
    // value.
    bool present = strcmp(value, kAbsent) != 0;
    lstrcpynA(out, present ? value : "", size);
    return present;
}

int32_t ReadNumber(const char* section, const char* key, int32_t def)
{
    char text[64];
    int32_t value = def;
    if (ReadText(section, key, text, sizeof text) && ParseNumber(text, &value)) return value;
    return def;
}

bool HasSection(const char* section)
{
    char keys[64];
    // A section without keys counts as absent. Truncation does no harm, since only a nonzero
    // length matters.
    return GetPrivateProfileSectionA(section, keys, sizeof keys, SimPath()) > 0;
}

bool ListContains(const char* section, const char* key, int32_t number)
{
    char list[256];
    if (!ReadText(section, key, list, sizeof list)) return false;
    // Items that are no number are skipped: "16, x, 0x12" contains 16 and 18.
    for (char* item = strtok(list, " ,\t"); item; item = strtok(nullptr, " ,\t")) {
        int32_t value;
        if (ParseNumber(item, &value) && value == number) return true;
    }
    return false;
}

void Trace(const char* format, ...)
{
    char path[MAX_PATH];
    if (!ReadText("Trace", "File", path, sizeof path) || path[0] == '\0') return;
    char line[512];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(line, sizeof line - 2, format, args);
    va_end(args);
    if (length < 0) return;
    // vsnprintf returns the uncut length; at most 509 characters were stored, which leaves room
    // for CR LF.
    if (length > static_cast<int>(sizeof line) - 3) length = static_cast<int>(sizeof line) - 3;
    line[length++] = '\r';
    line[length++] = '\n';
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(file);
}

}  // namespace zevsim
