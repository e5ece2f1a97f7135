#include "registry/keypath.h"

#include <cstring>

#include "infra/textutil.h"

namespace {

const char* SkipBackslashes(const char* p)
{
    while (*p == '\\') ++p;
    return p;
}

}  // namespace

bool IsKeyPathAtOrBelow(const char* path, const char* top)
{
    if (!path || !top) return false;
    const char* p = SkipBackslashes(path);
    const char* t = SkipBackslashes(top);
    while (*t) {
        // One part of top against the same part of path; the end of path's part never equals
        // a character of top's.
        for (; *t && *t != '\\'; ++p, ++t)
            if (ToLowerChar(*p) != ToLowerChar(*t)) return false;
        if (*p && *p != '\\') return false;  // path's part goes on: "A\BC" is not below "A\B"
        p = SkipBackslashes(p);
        t = SkipBackslashes(t);
    }
    return true;
}

bool JoinKeyPath(char* out, size_t size, std::initializer_list<const char*> parts)
{
    if (size == 0) return false;
    out[0] = '\0';
    size_t length = 0;
    for (const char* part : parts) {
        if (IsBlank(part)) continue;
        bool separator = length > 0 && out[length - 1] != '\\';
        size_t partLength = strlen(part);
        if (length + (separator ? 1 : 0) + partLength >= size) {
            out[0] = '\0';
            return false;
        }
        if (separator) out[length++] = '\\';
        memcpy(out + length, part, partLength + 1);
        length += partLength;
    }
    return true;
}
