#include "infra/infinfo.h"

#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/fileutil.h"
#include "infra/msgbuild.h"
#include "infra/msglookup.h"
#include "infra/textutil.h"
#include "model/controllerinfo.h"
#include "model/ctrltypes.h"

namespace {

// Messages that name the INF file's sections.
const unsigned kMsgFileSections = 2115;  // comma-separated file sections
const unsigned kMsgKeepSection = 2106;   // suffix of the keep section "<key name>.<suffix>"

}  // namespace

CInfInfo::CInfInfo() : m_AllFilesList(new CFNList), m_KillThemList(new CFNList), m_ListError(0)
{
    DebugLog().PrintLine("CInfInfo");
}

CInfInfo::~CInfInfo()
{
    DebugLog().PrintLine("~CInfInfo");
    m_AllFilesList->RemoveAll();
    delete m_AllFilesList;
    delete m_KillThemList;
}

bool CInfInfo::GetInformation(const char* infName)
{
    DebugLog().PrintLine("CInfInfo::GetInformation(\"%s\")", infName ? infName : "");
    m_ListError = 0;
    // A blank name would test the program directory itself, which is no file.
    if (IsBlank(infName) || !FileExists(GetProgramDir(), infName)) return true;  // nothing to read
    char path[512];
    JoinPath(GetProgramDir(), infName, path, sizeof path);

    // Copies: the message lookup keeps only its last few results. The buffers hold any message
    // whole: a list of sections cut after one of its commas would silently lose the sections after.
    char fileSections[kMessageTextMax + 1];
    CopyText(fileSections, sizeof fileSections, GetStringByID(kMsgFileSections));

    if (!m_AllFilesList->FillListFromFile(path, fileSections)) {
        DebugLog().PrintLine("FALSE==m_AllFilesList.FillListFromFile()");
        m_ListError = m_AllFilesList->GetError();
        return false;
    }
    if (!m_KillThemList->FillListFromFile(path, fileSections)) {
        DebugLog().PrintLine("FALSE==m_KillThemList.FillListFromFile()");
        m_ListError = m_KillThemList->GetError();
        return false;
    }

    char keepSection[kMessageTextMax + 256];  // key name, ".", message
    FormatText(keepSection, sizeof keepSection, "%s%s%s",
               GetTypeKeyName(g_ControllerList ? g_ControllerList->CardType : 0), ".",
               GetStringByID(kMsgKeepSection));
    CFNList ourKeepThemList;
    if (!ourKeepThemList.FillListFromFile(path, keepSection)) {
        DebugLog().PrintLine("FALSE==ourKeepThemList.FillListFromFile()");
        m_ListError = ourKeepThemList.GetError();
        return false;
    }
    m_KillThemList->RemoveFilesOf(ourKeepThemList);
    return true;
}
