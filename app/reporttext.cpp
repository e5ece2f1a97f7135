#include "app/reporttext.h"

#include <cstring>

#include "infra/textutil.h"

bool StatementBeforeQuestion(const char* message, char* out, size_t size)
{
    if (out && size > 0) out[0] = '\0';
    if (!out || size == 0) return false;
    const char* text = message ? message : "";
    const char* question = strrchr(text, '?');
    if (!question) {
        if (CopyText(out, size, text)) return true;
        out[0] = '\0';  // a cut message would read as a different statement
        return false;
    }
    const char* stop = nullptr;
    for (const char* p = text; p < question; ++p)
        if (*p == '.') stop = p;
    if (!stop) return false;
    size_t length = static_cast<size_t>(stop - text) + 1;
    if (length >= size) return false;
    memcpy(out, text, length);
    out[length] = '\0';
    return true;
}

namespace {
const size_t kLongValue = 35;             // a last value longer than this is broken
const char kContinuation[] = "\n\t  ";    // what the moved rest begins with
}

bool BreakLongValueAfterStar(char* report, size_t size)
{
    if (!report) return false;
    char* lastTab = strrchr(report, '\t');
    if (!lastTab || strlen(lastTab) <= kLongValue) return false;
    // Only a "*" of the last value counts: one further up belongs to another line.
    char* star = strrchr(lastTab, '*');
    if (!star) return false;
    size_t used = strlen(report);
    size_t insert = sizeof kContinuation - 1;
    if (used + insert >= size) return false;
    char* rest = star + 1;
    memmove(rest + insert, rest, strlen(rest) + 1);
    memcpy(rest, kContinuation, insert);
    return true;
}
