/*
 * Holds what the setup knows about the installed controllers: an array of records, one per slot,
 * and a flat set of members for the current controller, which is the working copy.
 * SetCurCtrlToCtrl loads a record into the working copy, SetCurrentCardToCurCtrl stores it back,
 * and a change to one side does not reach the other until then. GetInformation fills everything in
 * a fixed order: setup.ini, registry paths, records, install directories, the controller to work
 * on and last the INF file. The registry paths RegSoft and RegHard are shared state that
 * InitRegistryInfo computes, so it must run before the methods that read or count keys. Failures
 * are left as an error number, which ReportError later turns into a message box and a go-on or
 * stop answer.
 */
#include "model/controllerinfo.h"

#include <cstring>

#include "app/services/msgbox.h"
#include "app/services/pump.h"
#include "infra/checks.h"
#include "infra/debugfile.h"
#include "infra/environment.h"
#include "infra/handle.h"
#include "infra/msglookup.h"
#include "infra/process.h"
#include "infra/safeformat.h"
#include "infra/strtable.h"
#include "infra/textutil.h"
#include "model/ctrlregistry.h"
#include "model/ctrltypes.h"
#include "model/regfields.h"
#include "registry/regaccess.h"
#include "registry/regkey.h"
#include "sysconfig/deinstall.h"
#include "sysconfig/removal.h"
#include "sysconfig/uninstall.h"

// The constructor does not set this pointer. The destructor sets it back to null when it names the
// object being destroyed, so users have to test it before use, as uninstall.cpp does.
CControllerInfo* g_ControllerList = nullptr;

namespace {

// The size the loops over CurrentCards rely on. NumOfCtrlSlots can be smaller (1 for a passive
// type), so code that hands out or fills slots tests both limits.
const int kRecords = 4;
const UINT kProgressText = WM_USER + 1;  // (control 1028, text) to the wait window

const char* StateName(int state)
{
    switch (state) {
    case StateEnabled:  return "Enabled";
    case StateDisabled: return "Disabled";
    case StateNew:      return "New";
    case StateDefault:  return "Default";
    default:            return "keine Angabe";
    }
}

// Does nothing without a wait window. SendMessageA returns only after the window has handled the
// message, so the text need not outlive this call.
void SendProgress(HWND progress, const char* text)
{
    if (!progress) return;
    SendMessageA(progress, kProgressText, 1028, reinterpret_cast<LPARAM>(text));
    KeepWindowsDrawn(50);
}

}  // namespace

// Brings the object to a neutral state; the real data come with GetInformation. NumOfCtrlSlots
// starts at kRecords because SetCurrentCardToDefault, called for each record below, refuses an
// index at or above it.
CControllerInfo::CControllerInfo()
    : AktController(0), CardType(0), BaseAddress(0), Interrupt(0), State(StateDefault), Changed(0),
      ChangedIOandIRQ(0), ChangedProtocol(0), HasRegRight(0), Protocol(ProtoNone), ServerProtocol(ProtoNone),
      isAutoCompress(0), basevalues{}, irqvalues{}, CardID(0), Autostart(1), DetectedPCMCIA(0),
      DriverStartedAgain(0), ComPort(0), CurrentCards{}, m_strTable(nullptr), NumOfCtrlSlots(kRecords),
      m_ErrorText(nullptr), m_FileInUseResult(0)
{
    DebugLog().PrintLine("CCI Konstruktor");
    // The key class repairs the access list of the product's own keys only, which this object
    // knows (nothing is the product's while there is none).
    SetOwnKeyTest(IsProductKey);
    // An empty RegSoft matters beyond tidiness: on Windows NT, InitRegistryInfo looks for the
    // software key only while this text is blank.
    Revision[0] = SerialNumber[0] = '\0';
    SPID[0] = SPID2[0] = DN[0] = DN2[0] = '\0';
    CtrlName[0] = InfFileName[0] = RegSoft[0] = CAPI_Identifier[0] = RegHard[0] = '\0';
    ErrorTxt[0] = szAddText[0] = szInstallPath[0] = szUninstDir[0] = '\0';
    for (int i = 0; i < kRecords; ++i) SetCurrentCardToDefault(i);
    // The message table lies beside the program; before the program directory is known the
    // bare name is looked for in the current directory.
    char tablePath[261];
    JoinPath(GetProgramDir(), "ZEVstr.bin", tablePath, sizeof tablePath);
    m_strTable = new CStringTable(tablePath, GetLanguageName(GetLanguage()), g_DebugFile);
}

CControllerInfo::~CControllerInfo()
{
    // Both pointers are owned by the object, and delete accepts them when null. The global pointer
    // is cleared only when it names this object, so destroying a second instance leaves the first
    // one reachable.
    delete[] m_ErrorText;
    delete m_strTable;
    if (g_ControllerList == this) g_ControllerList = nullptr;
}

// A passive type has a single slot, every other type has four. The answer follows the card type of
// the moment, so NumOfCtrlSlots must be computed again after the type may have changed.
int CControllerInfo::SlotsForCardType() { return IsPassiveType(UtGetCardTypeSafely()) ? 1 : kRecords; }

// The index is not checked here; SetCurrentCardToDefault does that before it calls.
void CControllerInfo::ResetRecord(int index)
{
    CurrentCard& record = CurrentCards[index];
    record = CurrentCard();
    record.Protocol = ProtoNone;
    record.ServerProtocol = ProtoNone;
    record.State = StateDefault;
}

// Returns 0 when the setup cannot go on: setup.ini was not read, InitCurrentCards failed with one
// of the numbers listed below, or the INF lists gave error 1006. Other failures return 1 and leave
// their error number for ReportError.
int CControllerInfo::GetInformation(const char* path, HWND progress)
{
    // Clears what an earlier run may have left, the install and uninstall directories included.
    // With FALSE no free slot is looked for and controller 0 becomes the current one.
    SetCurCtrlToDefault(FALSE);
    bool read = CIniInfo::GetInformation(path);
    DebugLog().PrintLine("CCI GetInformation");
    if (!read) {
        DebugLog().PrintLine("Fehler in \"SETUP.INI\"!");
        return 0;
    }
    SendProgress(progress, GetStringByID(66));
    // The switch further down must see only an error raised from here on, not one left over from
    // before.
    ClearErrorID();
    InitRegistryInfo();
    // Computed again, because the count set by SetCurCtrlToDefault dates from before setup.ini was
    // read.
    NumOfCtrlSlots = SlotsForCardType();
    BOOL ok = InitCurrentCards(progress);
    // Loading record 0 first sets CardType and the key paths that InitInstallPaths reads from. The
    // search for a new controller has to come after InitInstallPaths, which can turn the state of
    // a record into StateNew.
    SetCurCtrlToCtrl(0);
    InitInstallPaths();
    // FindFirstNewCtrl leaves index alone when it finds nothing, so the 0 set here makes
    // controller 0 the current one. Loading it a second time also picks up a state that
    // InitInstallPaths changed in the record.
    int index = 0;
    FindFirstNewCtrl(&index);
    SetCurCtrlToCtrl(index);
    // The result of InitCurrentCards is judged only now, so that the paths and the current
    // controller are filled in also for the errors that let the setup continue.
    if (!ok) {
        DebugLog().PrintLine("Fehler in InitCurrentCards!");
        switch (GetErrorID()) {
        case 1019: case 1021: case 1041: case 1051: case 1053: case 1054:
            return 0;
        default:
            break;  // kept for the pages to report
        }
    }
    GetNumOfInstalledCtrl();
    CCtrlTypeTable* table = GetTypeTable();
    if (!m_InfInfo.GetInformation(table ? table->GetInfFile(GetSetupCardType()) : "")) {
        DebugLog().PrintLine("CCI GetInformation: INF-Datei nicht gelesen");
        // A line that is not valid (a file name that leads out of the install directory, an
        // entry longer than a line) makes the medium unusable, as in setup.ini's lists; the
        // other failures leave the lists as far as they were read.
        if (m_InfInfo.GetListError() == 1006) {
            SetErrorID(1006);
            return 0;
        }
    }
    return 1;
}

// FALSE, with nothing changed, for an index outside the slots in use: with a passive type only
// index 0 passes.
BOOL CControllerInfo::SetCurrentCardToDefault(int index)
{
    DebugLog().PrintLine("CCI SetCurrentCardToDefault %d", index);
    if (index < 0 || index >= NumOfCtrlSlots || index >= kRecords) return FALSE;
    ResetRecord(index);
    return TRUE;
}

// Stores the working copy in a record, the opposite direction of SetCurCtrlToCtrl. The record
// keeps its own CardID, which is not among the fields written. An index outside the slots in use
// gives FALSE and changes nothing.
BOOL CControllerInfo::SetCurrentCardToCurCtrl(int index)
{
    DebugLog().PrintLine("CCI SetCurrentCardToCurCtrl %d", index);
    if (index < 0 || index >= NumOfCtrlSlots || index >= kRecords) return FALSE;
    CurrentCard& record = CurrentCards[index];
    // From here on the slot counts as taken: GetFirstNewCtrl passes over it and
    // GetNumOfActivatedCtrl includes it.
    record.Present = 1;
    record.typ = CardType;
    record.IOAddress = BaseAddress;
    record.IRQ = Interrupt;
    record.Protocol = Protocol;
    record.ServerProtocol = ServerProtocol;
    record.isAutoCompress = isAutoCompress;
    record.State = State;
    CopyText(record.SPID, sizeof record.SPID, SPID);
    CopyText(record.SPID2, sizeof record.SPID2, SPID2);
    CopyText(record.DN, sizeof record.DN, DN);
    CopyText(record.DN2, sizeof record.DN2, DN2);
    CopyText(record.CtrlName, sizeof record.CtrlName, CtrlName);
    CopyText(record.Revision, sizeof record.Revision, Revision);
    CopyText(record.SerialNumber, sizeof record.SerialNumber, SerialNumber);
    CopyText(record.InfFileName, sizeof record.InfFileName, InfFileName);
    InitRegistryInfo();
    return TRUE;
}

// With newCtrl the first free slot becomes the current controller, in StateNew and marked as
// changed; when all slots are taken, error 1200 is set and only Changed has been reset. Without it
// controller 0 is taken and State stays as it was. The record itself is not touched:
// SetCurrentCardToCurCtrl has to store the result.
BOOL CControllerInfo::SetCurCtrlToDefault(BOOL newCtrl)
{
    DebugLog().PrintLine("CCI SetCurCtrlToDefault");
    Changed = 0;
    if (newCtrl) {
        int index = GetFirstNewCtrl();
        if (index == -1) {
            DebugLog().PrintLine("kein neuer Ctrl");
            SetErrorID(1200);
            return FALSE;
        }
        AktController = index;
        Changed = 1;
        ChangedIOandIRQ = 0;
        State = StateNew;
    } else {
        AktController = 0;
    }
    // The type comes first, because the slot count, the address and interrupt defaults, the
    // controller name and the key paths below all depend on it.
    CardType = GetSetupCardType();
    NumOfCtrlSlots = SlotsForCardType();
    Revision[0] = SerialNumber[0] = InfFileName[0] = '\0';
    InitBaseValuesAndIRQs();
    Protocol = ProtoDSS1;
    ServerProtocol = ProtoP2M;
    SPID[0] = SPID2[0] = DN[0] = DN2[0] = '\0';
    CardID = 0;
    CopyText(CtrlName, sizeof CtrlName, MakeCtrlName(CardType, AktController));
    // The key paths of the controller, computed again at once: a page that does not apply to the
    // controller (the protocol page of the serial link) must not leave its writers without them.
    CAPI_Identifier[0] = RegSoft[0] = RegHard[0] = '\0';
    // On Windows NT the search for the software key runs only when RegSoft is blank, so the
    // clearing above is what makes it start afresh.
    InitRegistryInfo();
    Autostart = IsAutostart();
    DetectedPCMCIA = GetDetectedPCMCIA();
    DriverStartedAgain = 0;
    ComPort = 0;
    CopyText(szAddText, sizeof szAddText, GetAddText());
    ErrorTxt[0] = szInstallPath[0] = szUninstDir[0] = '\0';
    return TRUE;
}

// Makes a record the current controller. Only the array limits are checked, neither the slot count
// nor Present, so an empty record can be loaded as well. A wrong index sets error 1201 and leaves
// the current controller as it was. Changed and the install directories are not touched.
BOOL CControllerInfo::SetCurCtrlToCtrl(int index)
{
    DebugLog().PrintLine("CCI SetCurCtrlToCtrl %d", index);
    if (index < 0 || index >= kRecords) {
        SetErrorID(1201);
        DebugLog().PrintLine("%s", GetStringByID(1201));
        return FALSE;
    }
    const CurrentCard& record = CurrentCards[index];
    AktController = index;
    // An empty record has typ 0; the controller then takes the card type of the setup, so that
    // defaults, name and key paths can still be built.
    CardType = record.typ != 0 ? record.typ : GetSetupCardType();
    // What lasts of this call are the lists basevalues and irqvalues, which a record does not
    // hold.
    InitBaseValuesAndIRQs();  // the defaults, overwritten by the record below
    BaseAddress = record.IOAddress;
    Interrupt = record.IRQ;
    CopyText(Revision, sizeof Revision, record.Revision);
    CopyText(SerialNumber, sizeof SerialNumber, record.SerialNumber);
    CopyText(InfFileName, sizeof InfFileName, record.InfFileName);
    Protocol = record.Protocol;
    ServerProtocol = record.ServerProtocol;
    isAutoCompress = record.isAutoCompress;
    State = record.State;
    CopyText(SPID, sizeof SPID, record.SPID);
    CopyText(SPID2, sizeof SPID2, record.SPID2);
    CopyText(DN, sizeof DN, record.DN);
    CopyText(DN2, sizeof DN2, record.DN2);
    CardID = record.CardID;
    // The name is built anew from type and index instead of being copied from the record, so it
    // fits also when the record was empty.
    CopyText(CtrlName, sizeof CtrlName, MakeCtrlName(CardType, index));
    ErrorTxt[0] = '\0';
    InitRegistryInfo();
    return TRUE;
}

// Finds the first free slot, going by Present, whereas FindFirstNewCtrl looks for a record in
// StateNew. With four slots and records 0 and 1 present the answer is 2; with a passive type and
// record 0 present it is -1.
int CControllerInfo::GetFirstNewCtrl()
{
    int found = -1;
    for (int i = 0; i < NumOfCtrlSlots && i < kRecords; ++i) {
        if (!CurrentCards[i].Present) {
            found = i;
            break;
        }
    }
    DebugLog().Print("CCI GetFirstNewCtrl ");
    DebugLog().PrintValue(found);
    return found;
}

// Counts keys in the registry, not records: each of the four possible controller keys below
// RegSoft is looked for, whatever the slot count or Present says. RegSoft must be set before.
int CControllerInfo::GetNumOfInstalledCtrl()
{
    int count = 0;
    for (int i = 0; i < kRecords; ++i) {
        char controllerKey[256];
        if (JoinKeyPath(controllerKey, sizeof controllerKey, {RegSoft, MakeCtrlName(32, i)}) &&
            RegKeyExists(controllerKey))
            ++count;
    }
    if (count == 0 && GetOsId() == WinNT40 && GetTypeBusClass(GetSetupCardType()) == BusIsaPnP) {
        // An ISA Plug and Play controller of NT 4.0 is known to the hardware tree before the
        // setup wrote its own keys.
        char tree[256], index[16], wanted[256], found[256];
        JoinPath(GetStringByID(2134), GetStringByID(2094), tree, sizeof tree);
        // The controller index is written with four digits, so controller 2 gives "0002". A hit
        // sets the count to 1, since only the current controller is looked up.
        FormatText(index, sizeof index, "%04u", static_cast<unsigned>(AktController));
        JoinPath(GetStringByID(2133), index, wanted, sizeof wanted);
        if (RegFindKeyByValue(tree, wanted, found) && !IsBlank(found)) count = 1;
    }
    DebugLog().Print("CCI GetNumOfInstalledCtrl ");
    DebugLog().PrintValue(count);
    return count;
}

// Counts the records marked as present in memory; GetNumOfInstalledCtrl asks the registry instead,
// so the two can differ until the records are written.
int CControllerInfo::GetNumOfActivatedCtrl()
{
    int count = 0;
    for (const CurrentCard& record : CurrentCards)
        if (record.Present) ++count;
    DebugLog().Print("CCI GetNumOfActivatedCtrl ");
    DebugLog().PrintValue(count);
    return count;
}

BOOL CControllerInfo::IsControllerPresent(int index)
{
    BOOL present = index >= 0 && index < kRecords && CurrentCards[index].Present;
    DebugLog().Print("CCI IsControllerPresent %d ", index);
    DebugLog().PrintLine(present ? "TRUE" : "FALSE");
    return present;
}

// Asks the registry, unlike IsControllerPresent, which reads the record. The key name is built in
// the same way as in GetNumOfInstalledCtrl, so the two must be changed together. An index outside
// the array, or a path that does not fit, gives FALSE.
BOOL CControllerInfo::IsControllerInstalled(int index)
{
    BOOL installed = FALSE;
    if (index >= 0 && index < kRecords) {
        char controllerKey[256];
        installed = JoinKeyPath(controllerKey, sizeof controllerKey, {RegSoft, MakeCtrlName(32, index)}) &&
                    RegKeyExists(controllerKey);
    }
    DebugLog().Print("CCI IsControllerInstalled %d ", index);
    DebugLog().PrintLine(installed ? "TRUE" : "FALSE");
    return installed;
}

int CControllerInfo::GetNumOfCtrlSlots() const { return NumOfCtrlSlots; }

// Tries to open each target file for reading and writing without sharing; any refusal counts as in
// use. A TRUE is remembered and returned at once by later calls, while a FALSE is tested anew each
// time.
BOOL CControllerInfo::IsAnyFileInUse()
{
    if (m_FileInUseResult) return TRUE;
    char installPath[261];
    CopyText(installPath, sizeof installPath, szInstallPath);
    // strstr compares letter case, so the install path and the copy of each target are both put
    // into lower case. The file calls use the target as it was given.
    ToLowerText(installPath);
    for (unsigned i = 0; i < m_FileList.GetCount(); ++i) {
        char target[256];
        if (!m_FileList.GetTargetPath(i, sizeof target, target)) continue;
        char lower[256];
        CopyText(lower, sizeof lower, target);
        ToLowerText(lower);
        // A configuration change does not touch the files of the install directory.
        if (CurrentProgramMode() == KonfigMode && !IsBlank(installPath) && strstr(lower, installPath)) continue;
        // A file that is not there yet cannot be in use, so it is passed over.
        DWORD attributes = GetFileAttributesA(target);
        if (attributes == INVALID_FILE_ATTRIBUTES) continue;
        // Archive only, so that a read-only file can be opened for writing; a file that has
        // just these attributes (each one the copy step wrote) is left as it is: setting them
        // would open it twice more, for nothing.
        bool changed = attributes != FILE_ATTRIBUTE_ARCHIVE;
        if (changed) SetFileAttributesA(target, FILE_ATTRIBUTE_ARCHIVE);
        // The handle is a temporary that closes at the end of this statement, so the probe no
        // longer holds the file when its attributes are put back. OPEN_EXISTING keeps the probe
        // from creating a file.
        bool openedAlone = FileHandle(CreateFileA(target, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                                  0, nullptr)).IsValid();
        // Restored before the result is looked at, so the early return for a file in use does not
        // leave changed attributes behind.
        if (changed) SetFileAttributesA(target, attributes);
        if (!openedAlone) {
            m_FileInUseResult = TRUE;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CControllerInfo::IsFirstCtrlLoaded(int ignored)
{
    (void)ignored;
    // Without a present record the driver is not asked at all. Otherwise the question is put for
    // controller 0 only, whatever the parameter says.
    if (GetNumOfActivatedCtrl() == 0) return FALSE;
    char text[256] = "";
    return IsCtrlLoaded(0, text, sizeof text);
}

// Writes the working copy to the debug file and, unless currentOnly is set, the records after it;
// comparing both parts shows what has not been stored yet. FALSE only when there is no debug file.
BOOL CControllerInfo::ShowAllCtrl(BOOL currentOnly)
{
    if (!g_DebugFile) return FALSE;
    CDebugFile& log = *g_DebugFile;
    log.PrintLine("----------------------");
    log.PrintLine("ShowAllCtrl()...");
    log.PrintLine("CurCtrl:");
    log.PrintLine("\tAktController   :%d", AktController);
    log.PrintLine("\tCardType        :'%s'", GetTypeKeyName(CardType));
    log.PrintLine("\tBaseAddress     :%x", BaseAddress);
    log.PrintLine("\tInterrupt       :%d", Interrupt);
    log.PrintLine("\tRevision        :'%s'", Revision);
    log.PrintLine("\tSerialNumber    :'%s'", SerialNumber);
    log.PrintLine("\tState           :%s", StateName(State));
    log.PrintLine("\tisAutoCompress  :%d", isAutoCompress);
    log.PrintLine("\tChanged         :%d", Changed);
    log.PrintLine("\tChangedProtocol :%d", ChangedProtocol);
    log.PrintLine("\tChangedIOandIRQ :%d", ChangedIOandIRQ);
    log.PrintLine("\tHasRegRight      :%d", HasRegRight);
    log.PrintLine("\tProtocol        :'%s'", GetProtocolName(Protocol));
    log.PrintLine("\tServerProtocol  :'%s'", GetProtocolName(ServerProtocol));
    log.PrintLine("\tSPID            :'%s'", SPID);
    log.PrintLine("\tSPID2           :'%s'", SPID2);
    log.PrintLine("\tDN              :'%s'", DN);
    log.PrintLine("\tDN2             :'%s'", DN2);
    log.PrintLine("\tCtrlName        :'%s'", CtrlName);
    log.PrintLine("\tCardID          :%d", CardID);
    for (int i = 0; i < 4; ++i) log.PrintLine("\tbasevalues[%d]   :%x", i, basevalues[i]);
    for (int i = 0; i < 9; ++i) log.PrintLine("\tirqvalues[%d]    :%d", i, irqvalues[i]);
    log.PrintLine("all...");
    log.PrintLine("\tAutostart       :%d", Autostart);
    log.PrintLine("\tDetectedPCMCIA  :%d", DetectedPCMCIA);
    log.PrintLine("\tDriverStartedAgain:%d", DriverStartedAgain);
    log.PrintLine("\tRegSoft         :'%s'", RegSoft);
    log.PrintLine("\tCAPI_Identifier :'%s'", CAPI_Identifier);
    log.PrintLine("\tRegHard         :'%s'", RegHard);
    log.PrintLine("\tErrorTxt        :'%s'", ErrorTxt);
    log.PrintLine("\tszAddText       :'%s'", szAddText);
    log.PrintLine("\tszInstallPath   :'%s'", szInstallPath);
    log.PrintLine("\tszUninstDir     :'%s'", szUninstDir);
    if (currentOnly) return TRUE;
    log.PrintLine("CurrentCards...");
    for (int n = 0; n < kRecords; ++n) {
        const CurrentCard& record = CurrentCards[n];
        // The log counts from 1, so record 0 appears as "Controller 1".
        log.Print("Controller %d ", n + 1);
        log.PrintLine(record.Present ? "gefunden." : "nicht gefunden.");
        if (!record.Present) continue;
        log.PrintLine("\ttyp            :'%s'", GetTypeKeyName(record.typ));
        log.PrintLine("\tIOAddress      :%x", record.IOAddress);
        log.PrintLine("\tIRQ            :%d", record.IRQ);
        log.PrintLine("\tProtocol       :'%s'", GetProtocolName(record.Protocol));
        log.PrintLine("\tServerProtocol :'%s'", GetProtocolName(record.ServerProtocol));
        log.PrintLine("\tisAutoCompress :'%s'", record.isAutoCompress ? "TRUE" : "FALSE");
        log.PrintLine("\tState           :%s", StateName(record.State));
        log.PrintLine("\tSPID           :'%s'", record.SPID);
        log.PrintLine("\tSPID2          :'%s'", record.SPID2);
        log.PrintLine("\tDN             :'%s'", record.DN);
        log.PrintLine("\tDN2            :'%s'", record.DN2);
        log.PrintLine("\tCtrlName       :'%s'", record.CtrlName);
        log.PrintLine("\tRevision       :'%s'", record.Revision);
        log.PrintLine("\tSerialNumber   :'%s'", record.SerialNumber);
        log.PrintLine("\tCardID         :%d", record.CardID);
    }
    return TRUE;
}

// Gives the lowest record with this state, whether or not it is marked as present. When none
// matches, *index keeps its value, which GetInformation relies on for its fallback to controller
// 0. A null index only asks whether there is one.
BOOL CControllerInfo::FindCtrlByState(int* index, int state)
{
    for (int i = 0; i < kRecords; ++i) {
        if (CurrentCards[i].State == state) {
            if (index) *index = i;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CControllerInfo::FindFirstNewCtrl(int* index) { return FindCtrlByState(index, StateNew); }
BOOL CControllerInfo::FindFirstDisabledCtrl(int* index) { return FindCtrlByState(index, StateDisabled); }

namespace {

// Starts a program of the system's own (the control panel, rundll32) named by a command of the
// message table, from the directory where the system keeps it: the Windows directory on the
// Windows 95 family, the system directory on Windows NT. A bare name would be looked for in
// the program's directory (the medium) and the current directory first.
void StartSystemProgram(unsigned commandId)
{
    StartProgramFrom(IsWin9x() ? GetWindowsDir() : GetSystemDir(), GetStringByID(commandId), SW_SHOWNORMAL);
}

}  // namespace

// TRUE means that the caller may go on, FALSE that the error stands in the way. The error number
// is not cleared with ClearErrorID here. In the two removal modes nothing is shown and the answer
// is TRUE, unless always is set.
BOOL CControllerInfo::ReportError(HWND parent, BOOL questionStyle, BOOL always)
{
    int mode = CurrentProgramMode();
    if (!always && (mode == DeleteMode || mode == DeinstallMode)) return TRUE;
    int id = GetErrorID();
    // To ask: the prefixed question, or the plain Yes/No question.
    auto ask = [&](int number) {
        return questionStyle ? AskPrefixed(parent, number, nullptr, FALSE) : AskYesNo(parent, number);
    };
    switch (id) {
    case 0:
        return TRUE;
    case 1002: case 2123: case 2131: case 2132:
        ShowWarningPrefixed(parent, id);
        return FALSE;
    // A Yes starts the system program named by message 5511, but the answer is FALSE all the same:
    // the error itself still stands.
    case 1017: case 1051: case 2118: case 3006:
        if (ask(id) == IDYES) StartSystemProgram(5511);
        return FALSE;
    // Matters on the Windows 95 family only; on Windows NT it neither shows a box nor stops the
    // setup.
    case 1018:
        if (!IsWin9x()) return TRUE;
        if (ask(id) == IDYES) StartSystemProgram(5514);
        return FALSE;
    case 1019:
        // This question is confirmed with OK, not Yes, so the result is compared with IDOK. Even
        // after the removal the answer is FALSE, so the caller does not go on with data read
        // before it.
        if (AskPrefixed(parent, id, nullptr, TRUE) == IDOK) RemoveInstalledSoftware(parent);
        return FALSE;
    // Stops the caller without showing a box.
    case 1021:
        return FALSE;
    case 1040:
        // The library's own texts; without them the message itself rather than an empty box.
        ShowWarning(parent, id, m_ErrorText);
        return FALSE;
    case 1053: {
        char first[256], setup[256], text[1024];
        // Each name gets a buffer of its own, so the second lookup cannot disturb the first text
        // before both go into the message.
        CopyText(first, sizeof first, GetCtrlDisplayName(CurrentCards[0].typ));
        CopyText(setup, sizeof setup, GetCtrlDisplayName(GetSetupCardType()));
        FormatMessageArgs(text, sizeof text, GetStringByID(1053), {first, setup});
        ShowWarningPrefixed(parent, id, text);
        return FALSE;
    }
    // The one error that is shown and still lets the caller go on.
    case 3007:
        ShowWarning(parent, id);
        return TRUE;
    default:
        ShowWarning(parent, id);
        return FALSE;
    }
}

namespace {

// A directory read back from the registry that holds a percent sign was not written by this
// setup (the install path page refuses it): written again, it would make the values that carry
// it ones that the system expands. It is taken as not given.
void DropPathWithPercentSign(char* path)
{
    if (!strchr(path, '%')) return;
    DebugLog().PrintLine("CCI Pfad mit '%%' nicht \xfc" "bernommen: '%s'", path);
    path[0] = '\0';
}

}  // namespace

// Reads the install directories from the registry, so RegSoft and RegHard must be set before;
// GetInformation ensures this by loading record 0 first.
void CControllerInfo::InitInstallPaths()
{
    RegGetValue(RegSoft, GetStringByID(2026), szInstallPath);
    // A directory is kept without its last backslash, so "C:\ABC\" becomes "C:\ABC". JoinPath adds
    // the separator again where one is needed.
    CutTrailingChar(szInstallPath, '\\');
    DropPathWithPercentSign(szInstallPath);
    DebugLog().PrintLine("CCI InstallPath : '%s'", szInstallPath);
    Autostart = IsAutostart();
    DetectedPCMCIA = GetDetectedPCMCIA();
    DriverStartedAgain = 0;
    ComPort = RegGetSIO();
    NumOfCtrlSlots = SlotsForCardType();
    if (IsWin9x()) {
        RegGetValue(RegSoft, GetStringByID(2093), szUninstDir);
        CutTrailingChar(szUninstDir, '\\');
        DropPathWithPercentSign(szUninstDir);
        DebugLog().PrintLine("CCI TmpPath : '%s'", szUninstDir);
        // A controller whose configuration was not completed (the value of message 2100 is set)
        // is treated as new, unless it is switched off.
        for (int i = 0; i < NumOfCtrlSlots && i < kRecords; ++i) {
            CurrentCard& record = CurrentCards[i];
            if (!record.Present) continue;
            char controllerKey[256];
            if (!JoinKeyPath(controllerKey, sizeof controllerKey, {RegSoft, record.CtrlName})) continue;
            int pending = 0;
            RegGetValue(controllerKey, GetStringByID(2100), &pending);
            // Changes the record only. The current controller sees the new state when
            // SetCurCtrlToCtrl loads the record again.
            if (pending != 0 && record.State != StateDisabled) record.State = StateNew;
        }
    }
    if (GetOsId() == WinNT40 && GetTypeBusClass(GetSetupCardType()) == BusIsaPnP) {
        // In this case the directory is read from the hardware key, not from the software key as
        // on the Windows 95 family.
        RegGetValue(RegHard, GetStringByID(2093), szUninstDir);
        DropPathWithPercentSign(szUninstDir);
    }
}

// Sets address and interrupt to the defaults of CardType and fills the lists of values to choose
// from. A 0 in a list is an empty entry; basevalues stays all 0 for types without address and
// interrupt settings and for Plug and Play and PCI cards.
BOOL CControllerInfo::InitBaseValuesAndIRQs()
{
    DebugLog().PrintLine("CCI InitBaseValuesAndIRQs");
    int type = CardType;
    BaseAddress = GetIODefault(type);
    Interrupt = GetIRQDefault(type);
    static const int kIrqs[9] = {3, 4, 5, 6, 7, 10, 11, 12, 15};
    memcpy(irqvalues, kIrqs, sizeof irqvalues);
    memset(basevalues, 0, sizeof basevalues);
    // Takes IRQ 4 and 6 out of the choice for this type: the list becomes 3, 0, 5, 0, 7, 10, 11,
    // 12, 15.
    if (type == 80) irqvalues[1] = irqvalues[3] = 0;
    CCtrlTypeTable* table = GetTypeTable();
    if (!table || !table->HasIoAndIrq(type)) return TRUE;
    int bus = table->GetBusClass(type);
    if (bus == BusIsaPnP || bus == BusPci) return TRUE;
    static const int kActive[4] = {0x150, 0x250, 0x300, 0x340};
    static const int kPassivePcCard[4] = {0x140, 0x300, 0, 0};
    static const int kPassive[4] = {0x200, 0x240, 0x300, 0x340};
    // Being active outranks the bus: an active PC Card gets the kActive list, a passive one only
    // 0x140 and 0x300, and the remaining passive types get kPassive.
    const int* values = table->IsActive(type) ? kActive : bus == BusPcCard ? kPassivePcCard : kPassive;
    memcpy(basevalues, values, sizeof basevalues);
    return TRUE;
}

// An active ISA or PC Card type gives 0x150, a passive ISA type 0x300, a passive PC Card 0x140,
// anything else 0. Each of these addresses is also in the list that InitBaseValuesAndIRQs picks
// for the same type, so a change here needs one there.
int CControllerInfo::GetIODefault(int type)
{
    DebugLog().PrintLine("CCI GetIODefault");
    CCtrlTypeTable* table = GetTypeTable();
    if (!table || !table->HasIoAndIrq(type)) return 0;
    int bus = table->GetBusClass(type);
    if (table->IsActive(type)) return bus == BusIsa || bus == BusPcCard ? 0x150 : 0;
    if (bus == BusIsa) return 0x300;
    if (bus == BusPcCard) return 0x140;
    return 0;
}

int CControllerInfo::GetIRQDefault(int type)
{
    (void)type;
    DebugLog().PrintLine("CCI GetIRQDefault");
    // IRQ 5 is in the list of InitBaseValuesAndIRQs for each type and is not among the entries
    // removed for type 80.
    return 5;
}

// Joins a fixed prefix and the last component of the key path: a path ending in "\3" adds "3". A
// null path, or one without a backslash, leaves the prefix alone.
void CControllerInfo::GetCAPI_Identifier(const char* path)
{
    DebugLog().PrintLine("CCI GetCAPI_Identifier '%s'", path ? path : "");
    CopyText(CAPI_Identifier, sizeof CAPI_Identifier, GetStringByID(2003));
    const char* last = path ? strrchr(path, '\\') : nullptr;
    if (last) AppendText(CAPI_Identifier, sizeof CAPI_Identifier, last + 1);
    DebugLog().PrintLine("CAPI ID: %s", CAPI_Identifier);
}

// Leaves out untouched unless the system is of the Windows 95 family. Without a type table the
// hardware root is blank, and JoinPath then gives the first part with a backslash at its end.
void CControllerInfo::GetHardwareKeyPath(int type, char* out, size_t size)
{
    if (!IsWin9x()) return;
    CCtrlTypeTable* table = GetTypeTable();
    char hardwareRoot[256];
    CopyText(hardwareRoot, sizeof hardwareRoot, table ? table->GetHardwareRoot(type) : "");
    JoinPath(GetStringByID(2002), hardwareRoot, out, size);
}

// Computes the key paths the other methods work with. On Windows NT a RegSoft once found is kept,
// so that all controllers share one software key, while RegHard follows the card type at each
// call. On the Windows 95 family both are built anew each time.
void CControllerInfo::InitRegistryInfo()
{
    DebugLog().PrintLine("CCI InitRegistryInfo");
    if (IsWinNT()) {
        if (IsBlank(RegSoft)) FindSoftPathField(RegSoft, sizeof RegSoft, GetStringByID(2125));
        if (IsBlank(RegSoft)) FindSoftPathField(RegSoft, sizeof RegSoft, GetStringByID(2019));
        if (IsBlank(RegSoft)) {
            // The first free number below the software root.
            char root[256];
            CopyText(root, sizeof root, GetStringByID(2004));
            // When the keys 1 and 2 exist, RegSoft ends in 3. The number is only chosen here and
            // no key is created, so the place is not taken until something is written below it.
            for (int n = 1; n < 10000; ++n) {
                char number[16];
                FormatText(number, sizeof number, "%d", n);
                JoinPath(root, number, RegSoft, sizeof RegSoft);
                if (!RegKeyExists(RegSoft)) break;
            }
        }
        GetCAPI_Identifier(RegSoft);
        // Before a controller has been loaded CardType can still be 0; the card type of the setup
        // then names the hardware key.
        int type = CardType != 0 ? CardType : GetSetupCardType();
        JoinPath(GetStringByID(2000), GetTypeBaseName(type), RegHard, sizeof RegHard);
    } else if (IsWin9x()) {
        char classKey[256];
        JoinPath(GetStringByID(2000), GetStringByID(2135), classKey, sizeof classKey);
        JoinPath(classKey, GetStringByID(2001), RegSoft, sizeof RegSoft);
        GetHardwareKeyPath(CardType, RegHard, sizeof RegHard);
    }
    DebugLog().PrintLine("RegSoft:'%s'", RegSoft);
    DebugLog().PrintLine("RegHard:'%s'", RegHard);
}

int CControllerInfo::IsAutostart()
{
    DebugLog().PrintLine("CCI IsAutostart");
    return RegGetAutostart();
}

BOOL CControllerInfo::GetDetectedPCMCIA()
{
    DebugLog().PrintLine("CCI GetDetectedPCMCIA");
    if (!IsWinNT()) return FALSE;
    // Looks for a value named after the card type, so CardType must be set first. Windows NT
    // builds the HARDWARE tree anew at each start, so the answer holds for the running session
    // only.
    return RegValueExists("HARDWARE\\DESCRIPTION\\System\\PCMCIA PCCARDs", GetTypeBaseName(CardType));
}
