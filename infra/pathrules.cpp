#include "infra/pathrules.h"

#include <cstring>
#include <initializer_list>

#include "infra/textutil.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Characters that no file name may hold; ':' among them, which names a drive or a stream.
bool IsForbiddenInName(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || strchr(":*?\"<>|", c) != nullptr;
}

// The part [begin, end) without its final dots and blanks, which the system drops.
const char* TrimmedEnd(const char* begin, const char* end)
{
    while (end > begin && (end[-1] == '.' || end[-1] == ' ')) --end;
    return end;
}

bool EqualsNoCase(const char* begin, const char* end, const char* word)
{
    size_t length = static_cast<size_t>(end - begin);
    if (strlen(word) != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (ToLowerChar(begin[i]) != ToLowerChar(word[i])) return false;
    return true;
}

// The system opens these names (also with an extension, and in any directory) as devices.
bool IsDeviceName(const char* begin, const char* end)
{
    const char* dot = static_cast<const char*>(memchr(begin, '.', static_cast<size_t>(end - begin)));
    const char* stem = TrimmedEnd(begin, dot ? dot : end);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CLOCK$"})
        if (EqualsNoCase(begin, stem, device)) return true;
    if (stem - begin == 4 && (EqualsNoCase(begin, begin + 3, "COM") || EqualsNoCase(begin, begin + 3, "LPT")))
        return begin[3] >= '1' && begin[3] <= '9';
    return false;
}

// One part of a relative name: something that is neither empty, nor only dots and blanks (the
// parent, or on the Windows 95 family "..." for the grandparent), nor a device.
bool IsPlainPart(const char* begin, const char* end)
{
    if (TrimmedEnd(begin, end) == begin) return false;
    return !IsDeviceName(begin, end);
}

// The next part of path from *cursor, empty parts skipped; false at the end. [*begin, *end) is
// the part without its final dots and blanks.
bool NextPart(const char** cursor, const char** begin, const char** end)
{
    const char* p = *cursor;
    while (*p && IsSeparator(*p)) ++p;
    if (!*p) return false;
    const char* start = p;
    while (*p && !IsSeparator(*p)) ++p;
    *begin = start;
    *end = TrimmedEnd(start, p);
    *cursor = p;
    return true;
}

bool SamePart(const char* a, const char* aEnd, const char* b, const char* bEnd)
{
    if (aEnd - a != bEnd - b) return false;
    for (; a < aEnd; ++a, ++b)
        if (ToLowerChar(*a) != ToLowerChar(*b)) return false;
    return true;
}

}  // namespace

bool IsPlainRelativeName(const char* name)
{
    if (IsBlank(name) || IsSeparator(name[0])) return false;
    for (const char* p = name; *p; ++p)
        if (IsForbiddenInName(*p)) return false;
    const char* part = name;
    for (const char* p = name;; ++p) {
        if (*p && !IsSeparator(*p)) continue;
        if (!IsPlainPart(part, p)) return false;  // also an empty part: "a\\b", "a\"
        if (!*p) return true;
        part = p + 1;
    }
}

bool IsAbsolutePath(const char* path)
{
    if (!path) return false;
    if (IsLetter(path[0]) && path[1] == ':' && IsSeparator(path[2])) return true;
    // A share: two separators, then a server name.
    return IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] && !IsSeparator(path[2]);
}

const char* NextSearchListEntry(const char* list, char* entry, size_t size)
{
    if (size > 0) entry[0] = '\0';
    if (!list) return nullptr;
    for (;;) {
        while (*list == ';' || IsBlankChar(*list)) ++list;
        if (!*list) return nullptr;
        size_t n = 0;
        bool fits = size > 0;
        const char* p = list;
        for (; *p && *p != ';'; ++p) {
            if (*p == '"') continue;
            if (n + 1 >= size) {
                fits = false;
                continue;
            }
            entry[n++] = *p;
        }
        if (fits) {
            // Blanks inside the quotes at either end count as the blanks around the entry.
            while (n > 0 && IsBlankChar(entry[n - 1])) --n;
            size_t lead = 0;
            while (lead < n && IsBlankChar(entry[lead])) ++lead;
            n -= lead;
            memmove(entry, entry + lead, n);
            entry[n] = '\0';
        } else if (size > 0) {
            entry[0] = '\0';
        }
        if (!fits || n > 0) return p;
        list = p;  // only quotes and blanks: nothing to search
    }
}

bool IsRootPath(const char* path)
{
    if (IsBlank(path)) return false;
    if (IsLetter(path[0]) && path[1] == ':') {
        const char* rest = path + 2;
        while (IsSeparator(*rest)) ++rest;
        return *rest == '\0';
    }
    if (!IsAbsolutePath(path)) return false;
    // A share: its server and share name, and nothing behind them.
    const char* cursor = path;
    const char* begin = nullptr;
    const char* end = nullptr;
    int parts = 0;
    while (NextPart(&cursor, &begin, &end)) ++parts;
    return parts <= 2;
}

bool IsPathAtOrAbove(const char* path, const char* directory)
{
    if (IsBlank(path) || IsBlank(directory)) return false;
    const char* p = path;
    const char* d = directory;
    const char* pBegin = nullptr;
    const char* pEnd = nullptr;
    const char* dBegin = nullptr;
    const char* dEnd = nullptr;
    while (NextPart(&p, &pBegin, &pEnd)) {
        if (!NextPart(&d, &dBegin, &dEnd)) return false;  // path goes on below the directory
        if (!SamePart(pBegin, pEnd, dBegin, dEnd)) return false;
    }
    return true;
}

bool ProgramOfCommandLine(const char* commandLine, char* program, size_t size)
{
    if (size == 0) return false;
    program[0] = '\0';
    if (!commandLine) return false;
    const char* p = commandLine;
    while (*p == ' ' || *p == '\t') ++p;
    const char* end = nullptr;
    if (*p == '"') {
        ++p;
        end = strchr(p, '"');
        if (!end) end = p + strlen(p);
    } else {
        end = p;
        while (*end && *end != ' ' && *end != '\t') ++end;
    }
    size_t length = static_cast<size_t>(end - p);
    if (length == 0 || length >= size) return false;
    memcpy(program, p, length);
    program[length] = '\0';
    return true;
}

bool CommandLineInDirectory(const char* directory, const char* command, char* line, size_t size)
{
    if (size == 0) return false;
    line[0] = '\0';
    if (!IsAbsolutePath(directory) || strchr(directory, '"') || !command) return false;
    while (*command == ' ' || *command == '\t') ++command;
    const char* arguments = command;
    while (*arguments && *arguments != ' ' && *arguments != '\t') ++arguments;
    char name[256];
    size_t length = static_cast<size_t>(arguments - command);
    if (length == 0 || length >= sizeof name) return false;
    memcpy(name, command, length);
    name[length] = '\0';
    if (!IsPlainRelativeName(name)) return false;
    char program[600];
    bool built = JoinPath(directory, name, program, sizeof program) &&
                 FormatText(line, size, "\"%s\"%s", program, arguments);
    if (!built) line[0] = '\0';
    return built;
}
