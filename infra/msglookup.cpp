#include "infra/msglookup.h"

#include <algorithm>

#include "infra/debugfile.h"
#include "infra/msgbuild.h"
#include "infra/strtable.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"

namespace {

CStringRing g_Ring;

const int32_t kInsertTitle = 1;  // the insert code of the product title

// While the product title is built for an insert: the message whose insert it is. The title
// asks for message 2020, and a table may give that message (or any the title needs) the title's
// insert code itself; such a message is then left empty instead of building the title again.
bool g_BuildingTitle = false;
unsigned g_TitleFor = 0;
// The cut is logged once until the ring is released, not at every caption that shows the title.
bool g_CycleLogged = false;

// Marks the building of the product title for the length of a scope.
class TitleScope {
public:
    explicit TitleScope(unsigned forId)
    {
        g_BuildingTitle = true;
        g_TitleFor = forId;
    }
    ~TitleScope()
    {
        g_BuildingTitle = false;
        g_TitleFor = 0;
    }
    TitleScope(const TitleScope&) = delete;
    TitleScope& operator=(const TitleScope&) = delete;
};

unsigned g_CurrentId = 0;  // the message whose inserts InsertText fills

// The texts that the insert codes of a message stand for.
const char* InsertText(int code)
{
    switch (code) {
    case kInsertTitle: {
        TitleScope scope(g_CurrentId);
        return GetCtrlDisplayName(g_ControllerList->GetSetupCardType());
    }
    case 2: return g_ControllerList->GetProgGroup();
    case 3: return g_ControllerList->GetManuClass();
    default: return "";
    }
}

// True when entry needs the product title while the title is being built: a cycle.
bool NeedsTitleBeingBuilt(const CStringEntry& entry)
{
    if (!g_BuildingTitle) return false;
    const std::vector<int32_t>& codes = entry.insertCodes;
    return std::find(codes.begin(), codes.end(), kInsertTitle) != codes.end();
}

// An empty text, rather than the text with its placeholder unfilled: an unfilled "%s" inside the
// title would be taken by the outer message's next insert code, shifting every insert after it.
void LeaveCycleEmpty(const CStringEntry& entry, char* text)
{
    if (!g_CycleLogged) {
        g_CycleLogged = true;
        DebugLog().PrintLine("GetStringByID()::String-ID %u braucht den Produkttitel, der gerade f\xfcr "
                             "String-ID %u gebildet wird: bleibt leer!",
                             static_cast<unsigned>(entry.id), g_TitleFor);
    }
    text[0] = '\0';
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
    } else if (NeedsTitleBeingBuilt(*entry)) {
        LeaveCycleEmpty(*entry, text);
    } else {
        unsigned outer = g_CurrentId;
        g_CurrentId = id;
        BuildMessage(*entry, InsertText, text, sizeof text);
        g_CurrentId = outer;
    }
    return g_Ring.Store(text);
}

void ReleaseStringRing()
{
    g_Ring.Release();
    g_CycleLogged = false;
}
