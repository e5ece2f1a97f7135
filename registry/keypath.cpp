#include "registry/keypath.h"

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
