/*
 * Steps through the packed name and value texts and stores the recognised ones in the caller's
 * struct; fields the list does not name keep what they held.
 */
#include "model/paramlist.h"

#include <cstring>

#include "infra/textutil.h"
#include "model/ctrltypes.h"

int ProtocolOfParameter(const char* value)
{
    size_t n = strlen(value);
    char last = n ? value[n - 1] : '\0';
    // A value that is just one digit counts as well: "3" gives 3, while "NI1 8" gives ProtoNone.
    bool ownToken = n == 1 || (n > 1 && (value[n - 2] == ' ' || value[n - 2] == '\t'));
    return ownToken && last >= '0' && last <= '7' ? last - '0' : ProtoNone;
}

namespace {

void KeepText(char* field, bool* has, const char* value)
{
    CopyText(field, ControllerParameters::kTextSize, value);
    *has = true;
}

void ReadParameter(const char* name, const char* value, ControllerParameters* out)
{
    if (!strchr(name, ':')) return;
    if (strstr(name, ":PROTOCOL")) {
        out->protocol = ProtocolOfParameter(value);
        // Set even when the value gave ProtoNone, so it tells that the name was present, not that
        // a number was found.
        out->hasProtocol = true;
    } else if (strstr(name, ":SPID2")) {
        KeepText(out->SPID2, &out->hasSPID2, value);
    } else if (strstr(name, ":SPID")) {
        KeepText(out->SPID, &out->hasSPID, value);
    } else if (strstr(name, ":DN2")) {
        KeepText(out->DN2, &out->hasDN2, value);
    } else if (strstr(name, ":DN")) {
        KeepText(out->DN, &out->hasDN, value);
    }
}

}  // namespace

void ReadParameterList(const char* list, ControllerParameters* out)
{
    if (!list) return;
    for (const char* name = list; *name;) {
        // Each name needs a value text, even an empty one, or the walk loses its pairing.
        const char* value = name + strlen(name) + 1;
        ReadParameter(name, value, out);
        name = value + strlen(value) + 1;
    }
}
