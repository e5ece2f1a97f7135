#include "infra/msglookup.h"

#include "infra/debugfile.h"
#include "infra/msgbuild.h"
#include "infra/strtable.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"

namespace {

CStringRing g_Ring;

// The texts that the insert codes of a message stand for.
const char* InsertText(int code)
{
    switch (code) {
    case 1: return GetCtrlDisplayName(g_ControllerList->GetSetupCardType());  // the product title
    case 2: return g_ControllerList->GetProgGroup();
    case 3: return g_ControllerList->GetManuClass();
    default: return "";
    }
}

}  // namespace

const char* GetStringByID(unsigned id)
{
    if (!g_ControllerList) {
        DebugLog().PrintLine("GetStringByID()::g_ControllerList==NULL!");
        return "FALSE==pre!";
    }
    const CStringTable* table = g_ControllerList->m_strTable;
    if (!table) {
        DebugLog().PrintLine("GetStringByID()::g_ControllerList->m_strTable==NULL!");
        return "FALSE==pre!";
    }
    char text[kMessageTextMax + 1];
    const CStringEntry* entry = table->Find(id);
    if (!entry) {
        FormatText(text, sizeof text, "(string #%u not found)", id);
        DebugLog().PrintLine("GetStringByID()::pse==NULL!");
    } else {
        BuildMessage(*entry, InsertText, text, sizeof text);
    }
    return g_Ring.Store(text);
}

void ReleaseStringRing() { g_Ring.Release(); }
