/*
 * Builds the path in place, part by part, and gives up the whole result once a part does not fit.
 */
#include "model/keypath.h"

#include <cstring>

#include "infra/textutil.h"

bool JoinKeyPath(char* out, size_t size, std::initializer_list<const char*> parts)
{
    if (size == 0) return false;
    out[0] = '\0';
    size_t length = 0;
    for (const char* part : parts) {
        if (IsBlank(part)) continue;
        bool separator = length > 0 && out[length - 1] != '\\';
        size_t partLength = strlen(part);
        // Room for the terminator is kept: with size 8, "AB" and "CDEF" fit (2+1+4 = 7), "AB" and
        // "CDEFG" do not.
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
