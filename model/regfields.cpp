/*
 * Fills fixed fields with registry texts, all or nothing: both readers fetch into a local buffer,
 * and CopyWhole then stores the whole text or leaves the field empty.
 */
#include "model/regfields.h"

#include <cstring>

#include "infra/debugfile.h"
#include "infra/textutil.h"
#include "registry/regaccess.h"

namespace {

const size_t kLayerText = 256;  // the access layer's texts: 255 characters and the zero

// Copies text into field when it fits whole; otherwise empties field.
bool CopyWhole(char* field, size_t fieldSize, const char* text)
{
    if (fieldSize == 0) return false;
    field[0] = '\0';
    // A char[255] field takes 254 characters; a text of 255 is refused.
    if (strlen(text) >= fieldSize) return false;
    CopyText(field, fieldSize, text);
    return true;
}

}  // namespace

bool ReadTextField(const char* path, const char* name, char* field, size_t fieldSize)
{
    // Starts out empty because the result of RegGetValue is not checked.
    char text[kLayerText] = "";
    RegGetValue(path, name, text);
    if (CopyWhole(field, fieldSize, text)) return true;
    DebugLog().PrintLine("CCI Wert zu lang: '%s','%s'", path ? path : "", name ? name : "");
    return false;
}

bool FindSoftPathField(char* field, size_t fieldSize, const char* data)
{
    char path[kLayerText] = "";
    if (!RegGetSoftPath(path, data)) {
        // CopyWhole is not reached on this way out, so the field is emptied here.
        if (fieldSize) field[0] = '\0';
        return false;
    }
    if (CopyWhole(field, fieldSize, path)) return true;
    DebugLog().PrintLine("CCI Pfad zu lang: '%s'", path);
    return false;
}
