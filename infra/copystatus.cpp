/*
 * Shortens each path into a local buffer, then appends captions and paths to the caller's buffer
 * in display order, remembering whether any part was cut.
 */
#include "infra/copystatus.h"

#include <cstring>

#include "infra/textutil.h"

void ShortenStatusPath(const char* path, char* out, size_t size)
{
    if (size == 0) return;
    if (!path) path = "";
    size_t length = strlen(path);
    if (length <= kStatusPathLimit) {
        CopyText(out, size, path);
        return;
    }
    // Holds 20 + 3 + 20 characters and the zero; the length is above 40 here, so the two kept ends
    // cannot overlap.
    char shortened[2 * kStatusPathKept + 4];
    memcpy(shortened, path, kStatusPathKept);
    memcpy(shortened + kStatusPathKept, "...", 3);
    memcpy(shortened + kStatusPathKept + 3, path + length - kStatusPathKept, kStatusPathKept);
    shortened[sizeof shortened - 1] = '\0';
    CopyText(out, size, shortened);
}

bool BuildCopyStatusText(char* out, size_t size, const char* sourceCaption, const char* source,
                         const char* destinationCaption, const char* destination)
{
    if (size == 0) return false;
    char shownSource[2 * kStatusPathKept + 4];
    char shownDestination[2 * kStatusPathKept + 4];
    ShortenStatusPath(source, shownSource, sizeof shownSource);
    ShortenStatusPath(destination, shownDestination, sizeof shownDestination);
    out[0] = '\0';
    const char* parts[] = {sourceCaption, "\n", shownSource, "\n", destinationCaption, "\n", shownDestination};
    bool whole = true;
    // AppendText stands left of && so that it still runs after an earlier part was cut.
    for (const char* part : parts) whole = AppendText(out, size, part) && whole;
    return whole;
}
